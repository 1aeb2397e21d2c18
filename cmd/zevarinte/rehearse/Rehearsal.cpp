#include "Rehearsal.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <fstream>
#include <set>
#include <stdexcept>

#include "Audience.h"
#include "engine/LogText.h"
#include "CameraScript.h"
#include "Checks.h"
#include "FlakyNetwork.h"
#include "cmd/process/ChildProcess.h"
#include "QrPictures.h"
#include "RehearseOptions.h"
#include "RestartPlan.h"
#include "Report.h"
#include "ServerQuery.h"
#include "ShowLog.h"
#include "ShowPaths.h"
#include "WorkFolder.h"
#include "console/Branch.h"
#include "console/ClockText.h"
#include "engine/AssetStore.h"
#include "engine/ClockLink.h"
#include "shared/VotingFile.h"

namespace zv::rehearse {

using process::ChildProcess;
using process::stopAll;
using process::waitForOutput;
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler. The loops in startServer and follow poll it, so Ctrl-C still leads through finish and
// the report.
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int) { interrupted = 1; }

// The other programs are looked for beside the running executable, which Linux links at
// /proc/self/exe. If the link cannot be read, the current folder is used.
fs::path ownFolder() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Where scripts/content/make-show-track.sh puts the track, and the console finds it.
fs::path demoTrack() { return ownFolder().parent_path() / "show" / "demo-track.ogg"; }

bool hasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// A sound card, or a sound server to play through; without either the console's window must run
// silent, or it refuses to start.
bool hasSound() {
  std::error_code ec;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    if (fs::exists(fs::path(runtime) / "pulse" / "native", ec) || fs::exists(fs::path(runtime) / "pipewire-0", ec)) return true;
  }
  for (const auto& entry : fs::directory_iterator("/dev/snd", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
  }
  return false;
}

// The named program on PATH, or nothing.
std::optional<fs::path> onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(at, end - at)) / name;
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return std::nullopt;
}

// The source tree this zevarinte was built from (build/bin/zevarinte), where the browser build's
// folder and its Node script are.
fs::path sourceRoot() { return ownFolder().parent_path().parent_path(); }

fs::path browserSite() {
  if (const char* dir = std::getenv("ZEVARINTE_WEB_SITE_DIR")) return dir;
  return sourceRoot() / "build-web" / "site";
}

// What browser phones need, or why they cannot run here.
std::optional<std::string> browserPhonesMissing() {
  if (!onPath("chromium") && !std::getenv("ZEVARINTE_CHROMIUM")) return "no chromium on PATH (bash scripts/install-deps.sh)";
  if (!onPath("node")) return "no node on PATH (bash scripts/install-deps.sh)";
  if (!fs::exists(browserSite() / "index.html")) return "no browser build in " + browserSite().string() + " (bash scripts/build-web.sh)";
  if (!fs::exists(sourceRoot() / "web" / "node_modules" / "playwright-core")) return "no playwright-core in web/node_modules (bash scripts/build-web.sh)";
  return std::nullopt;
}

std::string decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

class Rehearsal {
 public:
  explicit Rehearsal(RehearseOptions options)
      : options_(std::move(options)),
        bin_(ownFolder()),
        folder_(options_.keep),
        groups_(loadVotingFile(defaultVotingFile())),
        sheet_(Timecodes::fromFile(AssetStore::defaultRoot() / "show" / "cues.json")),
        paths_(showPaths(*sheet_)),
        audience_(Audience::plan(options_.phones, options_.drawnPhones, options_.phonesPerProcess)),
        log_(record_, sheet_),
        restartPlan_(RestartPlan::draw(options_.phones, options_.restartsPerVote(), options_.seed, kBranchingVotes.size())) {
    if (options_.browserPhones > 0) prepareBrowserPhones();
    record_.phones = options_.phones + options_.browserPhones;
    record_.drawnPhones = audience_.drawn;
    record_.browserPhones = options_.browserPhones;
    record_.seed = options_.seed;
    record_.house = options_.house;
    windowed_ = options_.window && hasDisplay();
    if (options_.window && !windowed_) std::printf("No display: every program stays headless.\n");
    if (windowed_) prepareWindows();
    record_.timeScale = options_.timeScale;
    link_ = ClockLink::create(folder_.path() / "clock.link", 1 + audience_.followers());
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
    enum class Role { Server, Console, Phone, LightPhones, BrowserPhones, House } role;
    int firstPhone = 0;  // a drawn phone's number; light phones: the group's first phone
    int phoneCount = 0;  // light phones: how many
    std::string executable;  // to start it again
    std::vector<std::string> args;
    int restarts = 0;
  };

  // The windows run on the real clock, so the whole rehearsal runs in real time; without a sound
  // card the console's window runs silent instead of refusing to start.
  void prepareWindows() {
    options_.timeScale = 1.0;
    silent_ = !hasSound();
    if (silent_) {
      std::printf("No sound card: the console's window runs silent.\n");
    } else if (!fs::exists(demoTrack())) {
      throw std::runtime_error("the console's window plays the show track " + demoTrack().string() +
                               ": make it first with bash scripts/content/make-show-track.sh");
    }
  }

  // Their pages answer in wall time: the pace is held where a page still sees each vote open.
  void prepareBrowserPhones() {
    if (auto missing = browserPhonesMissing()) throw std::invalid_argument("--browser-phones: " + *missing);
    constexpr double kMax = RehearseOptions::kBrowserPhonesMaxTimeScale;
    if (options_.timeScale > kMax) {
      std::printf("Browser phones run on the real clock: the show runs at %sx instead of %sx.\n", decimal(kMax).c_str(),
                  decimal(options_.timeScale).c_str());
      options_.timeScale = kMax;
    }
  }

  double longestShow() const {
    double longest = 0;
    for (const auto& path : paths_) longest = std::max(longest, path.length);
    return longest;
  }

  Running& launch(const std::string& name, Running::Role role, const std::string& program, const std::vector<std::string>& args) {
    if (!fs::exists(bin_ / program)) {
      throw std::runtime_error("no " + program + " beside zevarinte in " + bin_.string() + ": build it first");
    }
    return launchPath(name, role, bin_ / program, args);
  }

  Running& launchPath(const std::string& name, Running::Role role, const fs::path& program, const std::vector<std::string>& args) {
    ProgramRecord record;
    record.name = name;
    record.logFile = (folder_.path() / (name + ".log")).string();
    std::replace(record.logFile.begin(), record.logFile.end(), ' ', '-');
    // The light phones' host takes requests to restart one of its phones on its standard input.
    auto process = std::make_unique<ChildProcess>(name, program, args, record.logFile, role == Running::Role::LightPhones);
    record_.programs.push_back(std::move(record));
    running_.push_back({std::move(process), record_.programs.size() - 1, role, 0, 0, program, args, 0});
    return running_.back();
  }

  void startServer() {
    // All the phones come from the loopback address, each with up to one connection a request
    // it has in flight (the status, the items and the counts can overlap).
    const int connections = std::max(1000, (options_.phones + options_.browserPhones) * 4 + 100);
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--data", (folder_.path() / "journal").string(), "--voting",
                                  defaultVotingFile().string(), "--connections-per-address", std::to_string(connections)};
    if (options_.browserPhones > 0) {
      // The pages need HTTPS for the camera; everyone else keeps the plain API beside it.
      const auto certificate = makeCertificate();
      for (const std::string& a : {std::string("--web"), browserSite().string(), std::string("--tls-cert"), (certificate / "cert.pem").string(),
                                   std::string("--tls-key"), (certificate / "key.pem").string(), std::string("--listen-plain"),
                                   std::string("127.0.0.1:0")}) {
        args.push_back(a);
      }
    }
    auto& server = launch("server", Running::Role::Server, "zevarinte-server", args);
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (url_.empty()) {
      if (interrupted) throw std::runtime_error("interrupted (Ctrl-C) while the server started");
      if (Clock::now() > deadline) throw std::runtime_error("the server did not announce its address within 15 s");
      waitForOutput({server.process.get()}, milliseconds(100));
      const bool open = server.process->readAvailable([&](const std::string& line) {
        log_.otherLine(record_.programs[server.program], line);
        const std::string prefix = "listening on ";
        if (line.rfind(prefix, 0) != 0) return;
        const std::string url = line.substr(prefix.size());
        // With browser phones: the HTTPS address first (theirs), then the plain one.
        if (options_.browserPhones > 0 && pageUrl_.empty()) pageUrl_ = url;
        else if (url_.empty()) url_ = url;
      });
      if (url_.empty() && (!open || server.process->hasEnded())) {
        server.process->hasEnded();
        throw std::runtime_error("the server did not start: " + server.process->describeEnd() + " (see " +
                                 server.process->logFile().string() + ")");
      }
    }
    query_ = std::make_unique<ServerQuery>(url_);
    std::printf("Show server at %s\n", url_.c_str());
    if (!pageUrl_.empty()) std::printf("Browser phones open %s\n", pageOrigin().c_str());
  }

  fs::path certificateFolder() const { return folder_.path() / "tls"; }

  // A throw-away certificate for the server's HTTPS, which the pages trust by its key.
  fs::path makeCertificate() const {
    const fs::path script = sourceRoot() / "scripts" / "make-test-cert.sh";
    const std::string command = "bash '" + script.string() + "' '" + certificateFolder().string() + "' >'" +
                                (folder_.path() / "tls.log").string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
      throw std::runtime_error("the certificate for the browser phones cannot be made (see " + (folder_.path() / "tls.log").string() + ")");
    }
    return certificateFolder();
  }

  // "https://127.0.0.1:PORT/server/index.php" -> "https://127.0.0.1:PORT"
  std::string pageOrigin() const { return pageUrl_.substr(0, pageUrl_.find("/server/")); }

  fs::path phoneFolder(int k) const { return folder_.path() / ("phone-" + std::to_string(k)); }
  bool drawn(int k) const { return k < audience_.drawn; }

  // Camera pictures in both sizes (the drawn phones' and the light phones'), then each phone's
  // data folder and camera script.
  void preparePhones() {
    if (options_.phones + options_.browserPhones == 0) return;
    const fs::path pictures = folder_.path() / "camera";
    fs::create_directories(pictures);
    const auto plan = CameraPlan::make(options_.phones, options_.seed, paths_, options_.browserPhones);
    browserClue_ = plan.browserClue;
    std::map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < plan.codes.size(); ++i) {
      writeQrPicture(plan.codes[i], pictures / ("code-" + std::to_string(i) + ".png"), PictureSize::Camera);
      writeQrPicture(plan.codes[i], pictures / ("small-code-" + std::to_string(i) + ".png"), PictureSize::Small);
      indexOf[plan.codes[i]] = i;
    }
    writeBlankPicture(pictures / "blank.png", PictureSize::Camera);
    writeBlankPicture(pictures / "small-blank.png", PictureSize::Small);
    for (int k = 0; k < options_.phones; ++k) {
      const std::string prefix = drawn(k) ? "" : "small-";
      fs::create_directories(phoneFolder(k) / "data");
      writeCameraScript(phoneFolder(k) / "camera.script", plan.phones[static_cast<std::size_t>(k)],
                        [&](const std::string& code) { return pictures / (prefix + "code-" + std::to_string(indexOf.at(code)) + ".png"); },
                        pictures / (prefix + "blank.png"));
    }
  }

  // What every phone runs, drawn or light: its own seed, data folder and camera.
  std::vector<std::string> phoneArgs(int k) const {
    return {"--voter", "random", "--ack-alerts", "--seed", std::to_string(options_.seed * 1000u + static_cast<unsigned>(k)),
            "--camera", "script:" + (phoneFolder(k) / "camera.script").string(), "--data", (phoneFolder(k) / "data").string(),
            "--fps", std::to_string(options_.phoneFps)};
  }

  // The server as phone k reaches it: through its relay with --flaky-network (a light-phone
  // process shares its first phone's relay: the server's address is one for the whole process).
  std::string phoneUrl(int k) const { return network_ ? network_->urlFor(k) : url_; }

  std::string followArg(int slot) const { return (folder_.path() / "clock.link").string() + ":" + std::to_string(slot); }

  void addPhoneRecord(int k, std::size_t program) {
    record_.phoneNames.push_back("phone " + std::to_string(k));
    phoneRecord_.push_back(program);
  }

  void startDrawnPhone(int k, int slot) {
    std::vector<std::string> args{"--server", phoneUrl(k), "--follow-clock", followArg(slot), "--time-scale", "0"};
    if (windowed_ && k == 0) {
      // Beside the console's window, not under it.
      for (const char* a : {"--window", "405x720", "--window-at", "1290,0"}) args.push_back(a);
    } else {
      args.insert(args.begin(), "--headless");
    }
    const auto own = phoneArgs(k);
    args.insert(args.end(), own.begin(), own.end());
    auto& phone = launch("phone " + std::to_string(k), Running::Role::Phone, "zevarinte-app", args);
    record_.programs[phone.program].phone = true;
    phone.firstPhone = k;
    addPhoneRecord(k, phone.program);
  }

  void startLightPhones(const Audience::Group& group, int slot) {
    const std::string name = "phones " + std::to_string(group.first) + "-" + std::to_string(group.first + group.count - 1);
    const fs::path list = folder_.path() / ("light-phones-" + std::to_string(group.first) + ".txt");
    {
      std::ofstream out(list);
      for (int k = group.first; k < group.first + group.count; ++k) out << nlohmann::json(phoneArgs(k)).dump() << "\n";
      if (!out) throw std::runtime_error("the phone list " + list.string() + " cannot be written");
    }
    auto& host = launch(name, Running::Role::LightPhones, "zevarinte-app",
                        {"--server", phoneUrl(group.first), "--light-phones", list.string(), "--follow-clock", followArg(slot)});
    host.firstPhone = group.first;
    host.phoneCount = group.count;
    for (int k = group.first; k < group.first + group.count; ++k) {
      ProgramRecord phone;
      phone.name = "phone " + std::to_string(k);
      phone.phone = true;
      phone.logFile = record_.programs[host.program].logFile;
      record_.programs.push_back(std::move(phone));
      addPhoneRecord(k, record_.programs.size() - 1);
    }
  }

  void startPhones() {
    if (options_.flakyNetwork) {
      network_ = std::make_unique<FlakyNetwork>(url_, options_.phones, options_.seed, options_.timeScale);
      record_.flakyNetwork = network_->summary();
    }
    int slot = 1;
    for (int k = 0; k < audience_.drawn; ++k) startDrawnPhone(k, slot++);
    for (const auto& group : audience_.lightGroups) startLightPhones(group, slot++);
    if (options_.browserPhones > 0) startBrowserPhones();
  }

  // Phones options_.phones on, all pages of one Node process (web/rehearse-phones.mjs), whose
  // lines "#N ..." are phone N of the list, as a light-phone process's.
  void startBrowserPhones() {
    const int first = options_.phones;
    nlohmann::json phones = nlohmann::json::array();
    for (int k = first; k < first + options_.browserPhones; ++k) {
      phones.push_back({{"code", browserClue_}, {"seed", options_.seed * 1000u + static_cast<unsigned>(k)}});
    }
    const nlohmann::json config{{"origin", pageOrigin()},
                                {"cert", (certificateFolder() / "cert.pem").string()},
                                {"folder", (folder_.path() / "browser").string()},
                                {"timeScale", options_.timeScale},
                                {"phones", phones}};
    const fs::path file = folder_.path() / "browser-phones.json";
    {
      std::ofstream out(file);
      out << config.dump(2) << "\n";
      if (!out) throw std::runtime_error("the browser phones' list " + file.string() + " cannot be written");
    }
    const std::string name = "browser phones " + std::to_string(first) + "-" + std::to_string(first + options_.browserPhones - 1);
    auto& host = launchPath(name, Running::Role::BrowserPhones, *onPath("node"),
                            {(sourceRoot() / "web" / "rehearse-phones.mjs").string(), file.string()});
    host.firstPhone = first;
    for (int k = first; k < first + options_.browserPhones; ++k) {
      ProgramRecord phone;
      phone.name = "phone " + std::to_string(k) + " (browser)";
      phone.phone = true;
      phone.logFile = record_.programs[host.program].logFile;
      record_.programs.push_back(std::move(phone));
      addPhoneRecord(k, record_.programs.size() - 1);
      record_.phoneNames.back() = record_.programs.back().name;
    }
  }

  std::string scale() const { return decimal(options_.timeScale); }

  // A backstop for a console left behind; its own clock, which the phones hold back, so it can
  // only expire after the show.
  std::string backstop() const { return std::to_string(static_cast<long long>(longestShow() + 300)); }

  void startConsole() {
    std::vector<std::string> args{"--server", url_, "--play", "--run-for", backstop(), "--lead-clock",
                                  (folder_.path() / "clock.link").string()};
    if (windowed_) {
      for (const char* a : {"--window", "1280x720", "--window-at", "0,0"}) args.push_back(a);
      if (silent_) args.push_back("--silent");
    } else {
      for (const std::string& a : {std::string("--headless"), std::string("--time-scale"), scale()}) args.push_back(a);
    }
    launch("console", Running::Role::Console, "zevarinte-console", args);
    consoleStart_ = Clock::now();
    announce();
  }

  // The wall time to expect: the show at the time scale, or longer when the phones need more CPU
  // than the cores this rehearsal may use. A phone's cost per show second, every program's share
  // included, as measured pinned to two cores (README, "Rehearsal").
  double expectedWall() const {
    constexpr double kLightPhoneCost = 0.00017, kDrawnPhoneCost = 0.0005;  // CPU seconds a show second
    constexpr double kUsable = 0.9;  // of each core: the rehearsal itself, the kernel
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    const double perShowSecond = audience_.drawn * kDrawnPhoneCost + (options_.phones - audience_.drawn) * kLightPhoneCost;
    return longestShow() * std::max(1.0 / options_.timeScale, perShowSecond / (kUsable * std::max(count, 1))) + 10;
  }

  // What to expect: the phones, the time scale and the wall time the show takes at it.
  void announce() const {
    const int light = options_.phones - audience_.drawn;
    const int all = options_.phones + options_.browserPhones;
    const std::string browser = options_.browserPhones ? ", " + std::to_string(options_.browserPhones) + " in a browser" : "";
    std::printf("Rehearsing with %d phone%s (%d light in %zu process%s, %d drawn%s) at %sx; the show takes up to %s on the "
                "console's clock\n",
                all, all == 1 ? "" : "s", light, audience_.lightGroups.size(),
                audience_.lightGroups.size() == 1 ? "" : "es", audience_.drawn, browser.c_str(), scale().c_str(),
                formatClock(longestShow()).c_str());
    std::printf("Expect about %.0f s of wall time; the console waits for the slowest phone, so a busier machine takes "
                "longer rather than going wrong\n",
                expectedWall());
    std::printf("Progress every %s: the console's clock, the cue it plays, the status it wrote, the votes the phones "
                "sent, the clues in the server's set, the jingles played, how far the slowest phone is behind, the "
                "wall time\n",
                isatty(STDOUT_FILENO) ? "second" : "10 s");
    std::fflush(stdout);
  }

  void lightPhoneLine(const Running& host, const std::string& line) {
    // "#N rest": phone N of the group; anything else is the process's own.
    if (line.size() > 1 && line[0] == '#') {
      const auto space = line.find(' ');
      int n = -1;
      try {
        n = std::stoi(line.substr(1, space == std::string::npos ? std::string::npos : space - 1));
      } catch (const std::exception&) {
      }
      const int phone = host.firstPhone + n;
      if (n >= 0 && phone < static_cast<int>(phoneRecord_.size()) && space != std::string::npos) {
        ProgramRecord& record = record_.programs[phoneRecord_[static_cast<std::size_t>(phone)]];
        const std::string rest = line.substr(space + 1);
        log_.phoneLine(record, rest);
        notePhoneStop(record, rest);
        return;
      }
    }
    log_.otherLine(record_.programs[host.program], line);
  }

  // A light phone whose frame threw, or that could not start, ends alone; the others go on.
  static void notePhoneStop(ProgramRecord& phone, const std::string& raw) {
    const LogLine line = LogLine::parse(raw);
    if (line.level != LogLine::Level::Error) return;
    if (line.message.rfind("the phone stopped", 0) == 0 || line.message.rfind("the phone cannot start", 0) == 0) {
      phone.failed = true;
      phone.end = line.message;
    }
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
        case Running::Role::LightPhones:
        case Running::Role::BrowserPhones: lightPhoneLine(child, line); break;
        case Running::Role::House: log_.houseLine(program, line); break;
        case Running::Role::Server: log_.otherLine(program, line); break;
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
        sightingTimes_.push_back(log_.consoleClock());
      }
    }
  }

  void noteStatusChanges() {
    while (statusChangeTimes_.size() < log_.statusChanges()) statusChangeTimes_.push_back(log_.consoleClock());
  }

  // How far the slowest phone is behind the console, in show seconds.
  std::string phonesBehind() const {
    const auto leader = link_->leader();
    const auto slowest = link_->slowestFollower();
    if (audience_.followers() == 0) return "-";
    if (!leader || !slowest) return "starting";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::max(0.0, *leader - *slowest));
    return text;
  }

  void showProgress() {
    std::size_t votes = 0;
    for (const auto& [key, n] : record_.votesSent) votes += static_cast<std::size_t>(n);
    char line[512];
    std::snprintf(line, sizeof line,
                  "show %s · cue %s · status %s · votes sent %zu · clues in set %zu · jingles %zu · slowest phone "
                  "behind %s · wall %.0f s",
                  formatClock(log_.consoleClock()).c_str(), log_.section().c_str(),
                  log_.consoleStatus().empty() ? "-" : log_.consoleStatus().c_str(), votes, seen_.size(),
                  record_.jingles.size(), phonesBehind().c_str(), secondsSince(start_));
    if (isatty(STDOUT_FILENO)) std::printf("\r%s\033[K", line);
    else std::printf("%s\n", line);
    std::fflush(stdout);
    progressShown_ = true;
  }

  void noteMemory() {
    unsigned long long total = 0;
    for (auto& child : running_) total += child.process->residentBytes();
    record_.peakMemoryBytes = std::max(record_.peakMemoryBytes, total);
  }

  // A child that ended on its own during the show: the rehearsal cannot go on without it.
  bool someoneDied() {
    for (auto& child : running_) {
      if (!child.process->hasEnded()) continue;
      readLines(child);
      if (record_.showEnded) return false;
      record_.stopReason = child.process->name() + " " + child.process->describeEnd() + " during the show";
      record_.programs[child.program].failed = true;
      died_ = true;
      return true;
    }
    return false;
  }

  // Until the console stops the show, a program dies, Ctrl-C, or the show stalls.
  void follow() {
    constexpr double kStallLimit = 120;  // wall seconds without the console's clock moving
    auto nextWatch = Clock::now();
    auto nextProgress = Clock::now() + std::chrono::seconds(2);
    const auto progressEvery = isatty(STDOUT_FILENO) ? std::chrono::seconds(1) : std::chrono::seconds(10);
    double lastClock = -1;
    auto movedAt = Clock::now();
    while (!record_.showEnded) {
      std::vector<ChildProcess*> processes;  // anew each time: a restarted phone is a new process
      for (auto& child : running_) processes.push_back(child.process.get());
      waitForOutput(processes, milliseconds(50));
      for (auto& child : running_) readLines(child);
      if (auto leader = link_->leader()) log_.observeClock(*leader);
      if (network_) network_->tick(log_.consoleClock());
      noteStatusChanges();
      restartPhones();
      if (interrupted) {
        record_.stopReason = "interrupted (Ctrl-C)";
        return;
      }
      if (someoneDied()) return;
      if (Clock::now() >= nextWatch) {
        watchServer();
        nextWatch = Clock::now() + milliseconds(250);
      }
      if (Clock::now() >= nextProgress) {
        noteMemory();
        showProgress();
        nextProgress = Clock::now() + progressEvery;
      }
      if (log_.consoleClock() > lastClock) {
        lastClock = log_.consoleClock();
        movedAt = Clock::now();
      } else if (secondsSince(movedAt) > kStallLimit) {
        record_.stopReason = "the show stalled: the console's clock stood at " + formatClock(lastClock) + " for " +
                             std::to_string(static_cast<long long>(kStallLimit)) + " s (slowest phone behind " +
                             phonesBehind() + ")";
        return;
      }
    }
    watchServer();
  }

  bool votedIn(int k, const BranchingVote& vote) const {
    const auto it = record_.votesByPhone.find(record_.phoneNames[static_cast<std::size_t>(k)]);
    if (it == record_.votesByPhone.end() || static_cast<std::size_t>(vote.group) >= groups_.size()) return false;
    for (const auto& option : groups_[static_cast<std::size_t>(vote.group)].Element) {
      if (it->second.count(option.VotableDBField)) return true;
    }
    return false;
  }

  // The phones drawn for the vote running now, each a moment after it voted (its vote on its way
  // or counted, kept in its data folder), while the vote still runs.
  void restartPhones() {
    constexpr double kAfterVote = 2.0;  // show seconds
    for (std::size_t v = 0; v < kBranchingVotes.size(); ++v) {
      if (kBranchingVotes[v].status != log_.consoleStatus()) continue;
      for (int k : restartPlan_.phonesOfVote[v]) {
        if (restarted_.count({v, k}) || !votedIn(k, kBranchingVotes[v])) continue;
        const double votedAt = votedSeen_.try_emplace({v, k}, log_.consoleClock()).first->second;
        if (log_.consoleClock() < votedAt + kAfterVote) continue;
        restarted_.insert({v, k});
        if (restartPhone(k)) record_.restarts.push_back({record_.phoneNames[static_cast<std::size_t>(k)], log_.consoleStatus(), log_.consoleClock()});
      }
    }
  }

  // A drawn phone's process is killed and started again on the same data folder; a light phone's
  // host tears its world down and builds it again. Either way it keeps its phone id and votes.
  bool restartPhone(int k) {
    for (auto& child : running_) {
      if (child.role == Running::Role::Phone && child.firstPhone == k) {
        readLines(child);
        child.process->killNow();
        readLines(child);
        ++child.restarts;
        const fs::path log = folder_.path() / ("phone-" + std::to_string(k) + ".restart-" + std::to_string(child.restarts) + ".log");
        child.process = std::make_unique<ChildProcess>(child.process->name(), child.executable, child.args, log);
        return true;
      }
      if (child.role == Running::Role::LightPhones && k >= child.firstPhone && k < child.firstPhone + child.phoneCount) {
        return child.process->sendLine("restart " + std::to_string(k - child.firstPhone));
      }
    }
    return false;
  }

  // On the console's clock, so that a show held back by its phones is judged as one at full pace:
  // 3 show seconds either way, and the 0.3 s of wall time between two looks at the server.
  void markSightingsNearStatusChanges() {
    const double tolerance = 3.0 + 0.3 * options_.timeScale;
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
    readVoters();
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

  // The phone ids the server counted in each vote group.
  void readVoters() {
    auto presence = query_->get("get_presence");
    if (!presence || presence->value("STATUS", "") != "OK" || !presence->contains("VOTED") || !(*presence)["VOTED"].is_object()) return;
    std::map<int, long long> voters;
    for (const auto& [group, count] : (*presence)["VOTED"].items()) {
      try {
        if (count.is_number_integer()) voters[std::stoi(group)] = count.get<long long>();
      } catch (const std::exception&) {
      }
    }
    record_.serverVoters = voters;
  }

  void noteEnd(Running& child) {
    ProgramRecord& program = record_.programs[child.program];
    program.end = child.process->stoppedByUs() ? "stopped at the end (" + child.process->describeEnd() + ")" : child.process->describeEnd();
    if (!child.process->stoppedByUs() && child.process->exitCode() != 0) program.failed = true;
    if (!child.process->stoppedByUs() && !record_.showEnded) program.failed = true;
    if (child.role != Running::Role::LightPhones && child.role != Running::Role::BrowserPhones) return;
    // Its phones end with it, unless one had ended on its own before.
    for (int k = child.firstPhone; k < static_cast<int>(phoneRecord_.size()); ++k) {
      ProgramRecord& phone = record_.programs[phoneRecord_[static_cast<std::size_t>(k)]];
      if (phone.logFile != program.logFile) break;
      if (phone.end.empty()) phone.end = program.end;
      phone.failed = phone.failed || program.failed;
    }
  }

  // Stops every child of these roles at once, and notes how each ended.
  void stopRoles(std::initializer_list<Running::Role> roles) {
    std::vector<Running*> chosen;
    std::vector<ChildProcess*> processes;
    for (auto& child : running_) {
      if (std::find(roles.begin(), roles.end(), child.role) == roles.end()) continue;
      chosen.push_back(&child);
      processes.push_back(child.process.get());
    }
    stopAll(processes, [&] {
      for (auto* child : chosen) readLines(*child);
    });
    for (auto* child : chosen) noteEnd(*child);
  }

  void finish() {
    // Phones first, so the server's final state is what they left; then the console; then read
    // the server; then stop it. The house screen goes before the server, which it only reads.
    stopRoles({Running::Role::Phone, Running::Role::LightPhones, Running::Role::BrowserPhones});
    stopRoles({Running::Role::Console});
    if (network_) record_.flakyNetwork = network_->summary();
    markSightingsNearStatusChanges();
    bool serverUp = false;
    for (auto& child : running_) serverUp = serverUp || (child.role == Running::Role::Server && !child.process->hasEnded());
    if (serverUp) readFinalState();
    else if (!url_.empty()) record_.serverError = "the server was not running at the end";
    stopRoles({Running::Role::House});
    stopRoles({Running::Role::Server});
    record_.wallSeconds = secondsSince(start_);
    rusage children{};
    if (::getrusage(RUSAGE_CHILDREN, &children) == 0) {
      auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
      record_.cpuSeconds = seconds(children.ru_utime) + seconds(children.ru_stime);
    }
  }

  RehearseOptions options_;
  fs::path bin_;
  WorkFolder folder_;
  std::vector<VotingGroup> groups_;
  std::shared_ptr<Timecodes> sheet_;
  std::vector<ShowPath> paths_;
  Audience audience_;
  ShowRecord record_;
  ShowLog log_;
  std::shared_ptr<ClockLink> link_;
  bool windowed_ = false;
  bool silent_ = false;
  bool died_ = false;
  bool progressShown_ = false;
  std::string url_;
  std::string pageUrl_;      // the server's HTTPS address, with browser phones
  std::string browserClue_;  // what their cameras show
  std::unique_ptr<ServerQuery> query_;
  std::unique_ptr<FlakyNetwork> network_;  // --flaky-network: the relays between phones and server
  std::vector<Running> running_;
  std::vector<std::size_t> phoneRecord_;  // phone k -> its record in record_.programs
  Clock::time_point start_;
  Clock::time_point consoleStart_;
  std::set<long long> seen_;
  std::vector<double> sightingTimes_;      // the console's clock when each clue was first seen
  std::vector<double> statusChangeTimes_;  // and when each status change was read
  RestartPlan restartPlan_;
  std::set<std::pair<std::size_t, int>> restarted_;        // (vote, phone)
  std::map<std::pair<std::size_t, int>, double> votedSeen_;  // (vote, phone) -> the console's clock when seen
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
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "zevarinte rehearse: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zevarinte rehearse: %s\n", zv::oneLogLine(e.what()).c_str());
    return 3;
  }
}

}  // namespace zv::rehearse
