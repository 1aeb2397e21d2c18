#include "Rehearsal.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

#include "engine/LogText.h"
#include "CameraScript.h"
#include "Checks.h"
#include "FlakyNetwork.h"
#include "ChildProcess.h"
#include "QrPictures.h"
#include "RehearseOptions.h"
#include "Report.h"
#include "ServerQuery.h"
#include "ShowLog.h"
#include "ShowPaths.h"
#include "console/ClockText.h"
#include "engine/AssetStore.h"
#include "shared/VotingFile.h"

namespace zv::rehearse {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

volatile std::sig_atomic_t interrupted = 0;
void onSignal(int) { interrupted = 1; }

fs::path ownFolder() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Where scripts/content/make-show-track.sh puts the track, and the console finds it.
fs::path demoTrack() { return ownFolder().parent_path() / "show" / "demo-track.ogg"; }

bool hasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// The working folder: --keep DIR, or a fresh temporary one removed at the end.
class WorkFolder {
 public:
  explicit WorkFolder(const std::optional<fs::path>& keep) : keep_(keep.has_value()) {
    if (keep) {
      path_ = fs::absolute(*keep);
      fs::create_directories(path_);
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "zevarinte-rehearse-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for the rehearsal");
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ec;
    if (!keep_) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool keep_;
};

class Rehearsal {
 public:
  explicit Rehearsal(RehearseOptions options)
      : options_(std::move(options)),
        bin_(ownFolder()),
        folder_(options_.keep),
        groups_(loadVotingFile(defaultVotingFile())),
        sheet_(Timecodes::fromFile(AssetStore::defaultRoot() / "show" / "cues.json")),
        paths_(showPaths(*sheet_)),
        log_(record_, sheet_) {
    record_.phones = options_.phones;
    record_.seed = options_.seed;
    windowed_ = options_.window && hasDisplay();
    if (options_.window && !windowed_) std::printf("No display: every program stays headless.\n");
    if (windowed_) {
      options_.timeScale = 1.0;  // a window runs on the real clock
      if (!fs::exists(demoTrack())) {
        throw std::runtime_error("the console's window plays the show track " + demoTrack().string() +
                                 ": make it first with bash scripts/content/make-show-track.sh");
      }
    }
    record_.timeScale = options_.timeScale;
  }

  int run() {
    start_ = Clock::now();
    int code = 0;
    try {
      startServer();
      startHouse();
      preparePhones();
      startPhones();
      startConsole();
      follow();
    } catch (const std::exception& e) {
      record_.stopReason = e.what();
      died_ = true;
    }
    if (record_.stopReason.empty() && !record_.showEnded) record_.stopReason = "the show did not end";
    finish();
    const auto findings = checkShow(record_, groups_);
    std::printf("%s%s", progressShown_ && isatty(STDOUT_FILENO) ? "\n" : "", reportText(record_, groups_, findings).c_str());
    if (options_.report) {
      try {
        writeReport(*options_.report, reportJson(record_, groups_, findings));
        std::printf("Report written to %s\n", options_.report->string().c_str());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "zevarinte rehearse: %s\n", zv::oneLogLine(e.what()).c_str());
        code = 1;
      }
    }
    reportHousePictures();
    if (options_.keep) std::printf("Logs, journal and pictures kept in %s\n", folder_.path().string().c_str());
    if (interrupted) return 130;
    if (died_) return 3;
    return consistent(findings) && code == 0 ? 0 : 1;
  }

 private:
  struct Running {
    std::unique_ptr<ChildProcess> process;
    std::size_t program;  // index into record_.programs
    enum class Role { Server, Console, Phone, House } role;
  };

  double longestShow() const {
    double longest = 0;
    for (const auto& path : paths_) longest = std::max(longest, path.length);
    return longest;
  }

  Running& launch(const std::string& name, Running::Role role, const std::string& program, const std::vector<std::string>& args) {
    if (!fs::exists(bin_ / program)) {
      throw std::runtime_error("no " + program + " beside zevarinte in " + bin_.string() + ": build it first");
    }
    ProgramRecord record;
    record.name = name;
    record.logFile = (folder_.path() / (name + ".log")).string();
    std::replace(record.logFile.begin(), record.logFile.end(), ' ', '-');
    auto process = std::make_unique<ChildProcess>(name, bin_ / program, args, record.logFile);
    record_.programs.push_back(std::move(record));
    running_.push_back({std::move(process), record_.programs.size() - 1, role});
    return running_.back();
  }

  void startServer() {
    auto& server = launch("server", Running::Role::Server, "zevarinte-server",
                          {"--listen", "127.0.0.1:0", "--data", (folder_.path() / "journal").string(), "--voting",
                           defaultVotingFile().string()});
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (url_.empty()) {
      if (interrupted) throw std::runtime_error("interrupted (Ctrl-C) while the server started");
      if (Clock::now() > deadline) throw std::runtime_error("the server did not announce its address within 15 s");
      waitForOutput({server.process.get()}, milliseconds(100));
      const bool open = server.process->readAvailable([&](const std::string& line) {
        log_.otherLine(record_.programs[server.program], line);
        const std::string prefix = "listening on ";
        if (url_.empty() && line.rfind(prefix, 0) == 0) url_ = line.substr(prefix.size());
      });
      if (url_.empty() && (!open || server.process->hasEnded())) {
        server.process->hasEnded();
        throw std::runtime_error("the server did not start: " + server.process->describeEnd() + " (see " +
                                 server.process->logFile().string() + ")");
      }
    }
    query_ = std::make_unique<ServerQuery>(url_);
    std::printf("Show server at %s\n", url_.c_str());
  }

  void preparePhones() {
    if (options_.phones == 0) return;
    const fs::path pictures = folder_.path() / "camera";
    fs::create_directories(pictures);
    const auto plan = CameraPlan::make(options_.phones, options_.seed, paths_);
    std::map<std::string, fs::path> pictureOf;
    for (std::size_t i = 0; i < plan.codes.size(); ++i) {
      const fs::path file = pictures / ("code-" + std::to_string(i) + ".png");
      writeQrPicture(plan.codes[i], file);
      pictureOf[plan.codes[i]] = file;
    }
    const fs::path blank = pictures / "blank.png";
    writeBlankPicture(blank);
    for (int k = 0; k < options_.phones; ++k) {
      const fs::path phone = folder_.path() / ("phone-" + std::to_string(k));
      fs::create_directories(phone / "data");
      writeCameraScript(phone / "camera.script", plan.phones[static_cast<std::size_t>(k)],
                        [&](const std::string& code) { return pictureOf.at(code); }, blank);
    }
  }

  std::string scale() const {
    char text[32];
    std::snprintf(text, sizeof text, "%g", options_.timeScale);
    return text;
  }

  std::string backstop() const { return std::to_string(static_cast<long long>(longestShow() + 300)); }

  void startPhones() {
    if (options_.flakyNetwork) {
      network_ = std::make_unique<FlakyNetwork>(url_, options_.phones, options_.seed, options_.timeScale);
      record_.flakyNetwork = network_->summary();
    }
    for (int k = 0; k < options_.phones; ++k) {
      const fs::path phone = folder_.path() / ("phone-" + std::to_string(k));
      std::vector<std::string> args{"--server", network_ ? network_->urlFor(k) : url_, "--voter", "random", "--ack-alerts",
                                    "--seed", std::to_string(options_.seed * 1000u + static_cast<unsigned>(k)),
                                    "--camera", "script:" + (phone / "camera.script").string(),
                                    "--data", (phone / "data").string(), "--run-for", backstop()};
      if (!(windowed_ && k == 0)) {
        args.insert(args.begin(), "--headless");
        for (const std::string& a : {std::string("--time-scale"), scale(), std::string("--fps"), std::to_string(options_.phoneFps)}) {
          args.push_back(a);
        }
      }
      launch("phone " + std::to_string(k), Running::Role::Phone, "zevarinte-app", args);
      record_.phoneNames.push_back("phone " + std::to_string(k));
    }
  }

  void startConsole() {
    std::vector<std::string> args{"--server", url_, "--play", "--run-for", backstop()};
    if (!windowed_) {
      for (const std::string& a : {std::string("--headless"), std::string("--time-scale"), scale()}) args.push_back(a);
    }
    launch("console", Running::Role::Console, "zevarinte-console", args);
    consoleStart_ = Clock::now();
    std::printf("Rehearsing with %d phone%s at %sx (the show takes up to %s on the console's clock)\n", options_.phones,
                options_.phones == 1 ? "" : "s", scale().c_str(), formatClock(longestShow()).c_str());
  }

  fs::path housePictures() const { return folder_.path() / "house"; }

  // The projector's view, reading the same server; it follows the show on its own, from the
  // statuses the console writes.
  void startHouse() {
    if (!options_.house) return;
    std::vector<std::string> args{"house", "--server", url_, "--run-for", backstop()};
    if (windowed_) {
      args.push_back("--window");
    } else {
      for (const std::string& a : {std::string("--headless"), std::string("--time-scale"), scale(),
                                   std::string("--panel-pictures"), housePictures().string()}) {
        args.push_back(a);
      }
    }
    launch("house screen", Running::Role::House, "zevarinte", args);
  }

  void reportHousePictures() const {
    if (!options_.house || windowed_) return;
    std::error_code ec;
    std::size_t pictures = 0;
    for (auto it = fs::directory_iterator(housePictures(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++pictures;
    if (options_.keep) std::printf("House screen: %zu pictures in %s\n", pictures, housePictures().string().c_str());
    else std::printf("House screen: %zu pictures (pass --keep DIR to keep them)\n", pictures);
  }

  void readLines(Running& child) {
    ProgramRecord& program = record_.programs[child.program];
    child.process->readAvailable([&](const std::string& line) {
      switch (child.role) {
        case Running::Role::Console: log_.consoleLine(program, line); break;
        case Running::Role::Phone: log_.phoneLine(program, line); break;
        case Running::Role::Server:
        case Running::Role::House: log_.otherLine(program, line); break;
      }
    });
  }

  void watchServer() {
    auto answer = query_->get("get_value_hash&key=ITEMS_COLLECTED");
    if (!answer || !answer->contains("ITEMS") || !(*answer)["ITEMS"].is_array()) return;
    for (const auto& item : (*answer)["ITEMS"]) {
      if (!item.is_number_integer()) continue;
      const long long clue = item.get<long long>();
      if (seen_.insert(clue).second) {
        record_.sightings.push_back({clue, log_.consoleStatus(), false});
        sightingTimes_.push_back(secondsSince(start_));
      }
    }
  }

  void noteStatusChanges() {
    while (statusChangeTimes_.size() < log_.statusChanges()) statusChangeTimes_.push_back(secondsSince(start_));
  }

  void showProgress() {
    std::size_t votes = 0;
    for (const auto& [key, n] : record_.votesSent) votes += static_cast<std::size_t>(n);
    char line[512];
    std::snprintf(line, sizeof line, "[%s] %s (%s) · votes %zu · clues %zu · jingles %zu · %.0f s", formatClock(log_.consoleClock()).c_str(),
                  log_.section().c_str(), log_.consoleStatus().empty() ? "-" : log_.consoleStatus().c_str(), votes,
                  seen_.size(), record_.jingles.size(), secondsSince(start_));
    if (isatty(STDOUT_FILENO)) std::printf("\r%s\033[K", line);
    else std::printf("%s\n", line);
    std::fflush(stdout);
    progressShown_ = true;
  }

  // Until the console stops the show, a program dies, Ctrl-C, or far too long.
  void follow() {
    const double limit = longestShow() / options_.timeScale * 2 + 120;
    auto nextWatch = Clock::now();
    auto nextProgress = Clock::now() + std::chrono::seconds(2);
    const auto progressEvery = isatty(STDOUT_FILENO) ? std::chrono::seconds(1) : std::chrono::seconds(10);
    std::vector<ChildProcess*> processes;
    for (auto& child : running_) processes.push_back(child.process.get());
    while (!record_.showEnded) {
      waitForOutput(processes, milliseconds(50));
      for (auto& child : running_) readLines(child);
      log_.reckonClock(secondsSince(consoleStart_) * options_.timeScale);
      if (network_) network_->tick(log_.consoleClock());
      noteStatusChanges();
      if (interrupted) {
        record_.stopReason = "interrupted (Ctrl-C)";
        return;
      }
      for (auto& child : running_) {
        if (!child.process->hasEnded()) continue;
        readLines(child);
        if (record_.showEnded) break;
        record_.stopReason = child.process->name() + " " + child.process->describeEnd() + " during the show";
        record_.programs[child.program].failed = true;
        died_ = true;
        return;
      }
      if (Clock::now() >= nextWatch) {
        watchServer();
        nextWatch = Clock::now() + milliseconds(250);
      }
      if (Clock::now() >= nextProgress) {
        showProgress();
        nextProgress = Clock::now() + progressEvery;
      }
      if (secondsSince(start_) > limit) {
        record_.stopReason = "the show did not end within " + std::to_string(static_cast<long long>(limit)) + " s";
        return;
      }
    }
    watchServer();
  }

  void markSightingsNearStatusChanges() {
    const double tolerance = 0.3 + 3.0 / options_.timeScale;
    for (std::size_t i = 0; i < record_.sightings.size(); ++i) {
      for (double change : statusChangeTimes_) {
        if (std::abs(sightingTimes_[i] - change) <= tolerance) record_.sightings[i].nearStatusChange = true;
      }
    }
  }

  void readFinalState() {
    if (!query_) return;
    auto answer = query_->get("inv_result");
    if (!answer) {
      record_.serverError = query_->why();
      return;
    }
    if (answer->value("STATUS", "") != "OK") {
      record_.serverError = "inv_result answered " + answer->dump();
      return;
    }
    record_.serverStatus = answer->value("VALUE", "");
    if (auto items = answer->find("ITEMS"); items != answer->end() && items->is_array()) {
      for (const auto& item : *items) {
        if (item.is_number_integer()) record_.serverClues.push_back(item.get<long long>());
      }
    }
    const auto votes = answer->value("VOTES", nlohmann::json::object());
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      for (const auto& option : groups_[g].Element) {
        long long count = 0;
        if (votes.contains(option.VotableDBField) && votes[option.VotableDBField].is_number_integer()) {
          count = votes[option.VotableDBField].get<long long>();
        }
        record_.serverVotes[static_cast<int>(g)].push_back({option.VotableDBField, count});
      }
    }
  }

  void stopRole(Running::Role role) {
    for (auto& child : running_) {
      if (child.role != role) continue;
      const bool ended = child.process->hasEnded();
      if (!ended) child.process->stop();
      readLines(child);
      ProgramRecord& program = record_.programs[child.program];
      program.end = child.process->stoppedByUs() ? "stopped at the end (" + child.process->describeEnd() + ")" : child.process->describeEnd();
      if (!child.process->stoppedByUs() && child.process->exitCode() != 0) program.failed = true;
      if (!child.process->stoppedByUs() && !record_.showEnded) program.failed = true;
    }
  }

  void finish() {
    // Phones first, so the server's final state is what they left; then the console; then read
    // the server; then stop it. The house screen goes before the server, which it only reads.
    stopRole(Running::Role::Phone);
    stopRole(Running::Role::Console);
    if (network_) record_.flakyNetwork = network_->summary();
    markSightingsNearStatusChanges();
    bool serverUp = false;
    for (auto& child : running_) serverUp = serverUp || (child.role == Running::Role::Server && !child.process->hasEnded());
    if (serverUp) readFinalState();
    else if (!url_.empty()) record_.serverError = "the server was not running at the end";
    stopRole(Running::Role::House);
    stopRole(Running::Role::Server);
    record_.wallSeconds = secondsSince(start_);
  }

  RehearseOptions options_;
  fs::path bin_;
  WorkFolder folder_;
  std::vector<VotingGroup> groups_;
  std::shared_ptr<Timecodes> sheet_;
  std::vector<ShowPath> paths_;
  ShowRecord record_;
  ShowLog log_;
  bool windowed_ = false;
  bool died_ = false;
  bool progressShown_ = false;
  std::string url_;
  std::unique_ptr<ServerQuery> query_;
  std::unique_ptr<FlakyNetwork> network_;  // --flaky-network: the relays between phones and server
  std::vector<Running> running_;
  Clock::time_point start_;
  Clock::time_point consoleStart_;
  std::set<long long> seen_;
  std::vector<double> sightingTimes_;
  std::vector<double> statusChangeTimes_;
};

}  // namespace

int runRehearse(const std::vector<std::string>& args) {
  RehearseOptions options;
  try {
    options = RehearseOptions::parse(args);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "zevarinte rehearse: %s\n%s", zv::oneLogLine(e.what()).c_str(), RehearseOptions::usage());
    return 2;
  }
  if (options.help) {
    std::fputs(RehearseOptions::usage(), stdout);
    return 0;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  try {
    Rehearsal rehearsal(std::move(options));
    return rehearsal.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zevarinte rehearse: %s\n", zv::oneLogLine(e.what()).c_str());
    return 3;
  }
}

}  // namespace zv::rehearse
