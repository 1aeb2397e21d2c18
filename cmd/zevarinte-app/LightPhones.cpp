/*
 * Hosts many phones on one thread, each with its own World. runLightPhones reads the phone list
 * and hands it to a LightPhones object, whose loop takes a time limit, serves restart requests,
 * offers each phone one frame and publishes the slowest time. The log sink and the current reset
 * registry are shared by the process, so code entering a phone's world first points both at that
 * phone.
 */
#include "LightPhones.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PhoneSetup.h"
#include "engine/ClockLink.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/sdl/Texture.h"
#include "shared/ResetManager.h"

namespace zv {
namespace {

// Each line names the phone whose work wrote it, stamped with that phone's app time.
class LightPhoneLog : public LogSink {
 public:
  // The world is borrowed, not owned. It has to be set back to null once the phone's work is done,
  // or a later line would read the time of a world that may be gone; null gives lines without a
  // number.
  void setPhone(int number, const World* world) {
    number_ = number;
    world_ = world;
  }
  // Does not flush: the loop does so once a round, which is cheaper with many phones.
  void write(const LogEntry& entry) override {
    const std::string level = entry.level == LogLevel::Info ? "" : std::string(toString(entry.level)) + ": ";
    if (world_) std::printf("#%d [%9.3f] %s%s\n", number_, world_->time(), level.c_str(), entry.message.c_str());
    else std::printf("%s%s\n", level.c_str(), entry.message.c_str());
  }

 private:
  int number_ = -1;
  const World* world_ = nullptr;
};

// A phone that failed or quit has running false but keeps its world until stopPhone. Members are
// destroyed in reverse order, so resets has to stay declared before world.
struct LightPhone {
  int number = 0;
  AppOptions options;
  std::vector<IResettable*> resets;  // its own reset registry; outlives its world
  std::unique_ptr<World> world;
  bool running = false;
};

std::vector<LightPhone> readPhones(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::invalid_argument("--light-phones " + file.string() + ": cannot be read");
  std::vector<LightPhone> phones;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string where = "--light-phones " + file.string() + " line " + std::to_string(number) + ": ";
    std::vector<std::string> args;
    try {
      // Every element has to be a JSON string: ["--seed", "7"] is accepted, ["--seed", 7] throws a
      // type error, caught below like a syntax error.
      args = nlohmann::json::parse(line).get<std::vector<std::string>>();
    } catch (const nlohmann::json::exception&) {
      throw std::invalid_argument(where + "not a JSON array of texts");
    }
    LightPhone phone;
    phone.number = static_cast<int>(phones.size());
    try {
      phone.options = AppOptions::parse(args);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(where + e.what());
    }
    if (phone.options.lightPhones || phone.options.followClock || !phone.options.screenshots.empty()) {
      throw std::invalid_argument(where + "a light phone takes neither --light-phones, --follow-clock nor screenshots");
    }
    phones.push_back(std::move(phone));
  }
  if (phones.empty()) throw std::invalid_argument("--light-phones " + file.string() + ": no phones in it");
  return phones;
}

// Every phone keeps a connection and its HTTP client's own descriptors open.
void raiseOpenFileLimit() {
  rlimit limit{};
  // A best effort: the soft limit can be raised to the hard one without privileges, and a failure
  // leaves the old limit in force.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

class LightPhones {
 public:
  LightPhones(const AppOptions& options, std::vector<LightPhone> phones)
      : options_(options), phones_(std::move(phones)), log_(std::make_shared<LightPhoneLog>()) {
    if (options_.followClock) {
      link_ = ClockLink::open(options_.followClock->file);
      slot_ = options_.followClock->slot;
    }
    Log::addSink(log_);
    Log::setStderrEnabled(false);
  }
  // Phones stop while the sink is still registered, so their last lines carry their numbers.
  ~LightPhones() {
    for (auto& phone : phones_) stopPhone(phone);
    Log::removeSink(log_);
    Log::setStderrEnabled(true);
  }

  // Requests come on standard input when it is a pipe (the rehearsal's); a terminal, whose
  // blocking mode the shell shares, is left alone.
  void listenToRequests() {
    struct stat input {};
    // Without O_NONBLOCK, the read in readRequests would halt all phones until a request came.
    listening_ = ::fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode) &&
                 ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK) == 0;
  }

  void start() {
    for (auto& phone : phones_) startPhone(phone);
    Log::info("Light phones: " + std::to_string(phones_.size()) + " started");
    publish();
    std::fflush(stdout);
  }

  void run(volatile std::sig_atomic_t& stop) {
    const auto begun = std::chrono::steady_clock::now();
    while (!stop && !finished()) {
      const auto until = holdUntil(begun);
      bool moved = false;
      readRequests();
      // step stands on the left of || on purpose: the other way round, the first phone that moved
      // would keep the rest from being stepped.
      for (auto& phone : phones_) moved = step(phone, until) || moved;
      publish();
      std::fflush(stdout);
      if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  // A failed build is logged and leaves running false, so the other phones still start.
  void startPhone(LightPhone& phone) {
    ResetManager::Scope registry(phone.resets);
    phone.world = std::make_unique<World>(link_ ? std::shared_ptr<Clock>(link_->followerClock()) : std::make_shared<VirtualClock>());
    log_->setPhone(phone.number, phone.world.get());
    try {
      PhoneSetup::build(*phone.world, phone.options, {});
      phone.running = true;
    } catch (const std::exception& e) {
      Log::error(std::string("the phone cannot start: ") + e.what());
    }
    log_->setPhone(-1, nullptr);
  }

  // One frame of the phone, when it fits under the hold; whether it ran one.
  bool step(LightPhone& phone, std::optional<double> until) {
    if (!phone.running || !until) return false;
    World& world = *phone.world;
    const double frame = 1.0 / std::max(1, world.targetFrameRate());
    // At 50 frames a second a frame is 0.02 s: with a hold of 1.0, a phone at 0.98 runs and one at
    // 0.99 waits. The 1e-9 absorbs rounding in the summed times.
    if (world.time() + frame > *until + 1e-9) return false;
    ResetManager::Scope registry(phone.resets);
    log_->setPhone(phone.number, &world);
    try {
      world.advance(frame);
      if (world.quitRequested()) {
        Log::info("The app stops");
        phone.running = false;
      }
    } catch (const std::exception& e) {
      Log::error(std::string("the phone stopped: ") + e.what());
      phone.running = false;
    }
    log_->setPhone(-1, nullptr);
    return true;
  }

  void stopPhone(LightPhone& phone) {
    if (!phone.world) return;
    ResetManager::Scope registry(phone.resets);
    log_->setPhone(phone.number, phone.world.get());
    if (phone.running) Log::info("The app stops");
    phone.running = false;
    phone.world.reset();
    log_->setPhone(-1, nullptr);
    std::fflush(stdout);
  }

  // "restart N" on standard input (the rehearsal's): phone N's world is torn down and built again
  // from the same options and data folder, as when someone restarts the app on a phone.
  void readRequests() {
    if (!listening_) return;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0) requests_.append(buffer, static_cast<std::size_t>(n));
    // Only whole lines are served: "restart 3\nrest" restarts phone 3 and keeps "rest" for the
    // next read. The erase sits in the loop header so that continue also drops a refused line.
    for (std::size_t end; (end = requests_.find('\n')) != std::string::npos; requests_.erase(0, end + 1)) {
      const std::string line = requests_.substr(0, end);
      const std::string verb = "restart ";
      std::size_t used = 0;
      int number = -1;
      try {
        if (line.rfind(verb, 0) == 0) number = std::stoi(line.substr(verb.size()), &used);
      } catch (const std::exception&) {
      }
      // The length check refuses trailing text: for "restart 3x", 8 + 1 is not 10. Text that stoi
      // cannot read leaves number at -1.
      if (number < 0 || number >= static_cast<int>(phones_.size()) || verb.size() + used != line.size()) {
        Log::warning("not a request: \"" + line.substr(0, 80) + "\" (restart N, N a phone of this process)");
        continue;
      }
      restart(phones_[static_cast<std::size_t>(number)]);
    }
  }

  void restart(LightPhone& phone) {
    stopPhone(phone);
    startPhone(phone);
    std::fflush(stdout);
  }

  // An empty result lets no phone move. Otherwise it is the app time no frame may pass: with
  // --time-scale 2, three real seconds after run began give 6.
  std::optional<double> holdUntil(std::chrono::steady_clock::time_point begun) const {
    if (link_) return link_->leader();
    if (!options_.timeScale || *options_.timeScale <= 0) return std::numeric_limits<double>::infinity();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() * *options_.timeScale;
  }

  // The slowest running phone's time; phones that stopped hold nobody back.
  void publish() {
    if (!link_) return;
    // Stays this large when no phone runs, so that stopped phones do not hold back the clock's
    // leader.
    double slowest = std::numeric_limits<double>::max() / 4;
    for (const auto& phone : phones_) {
      if (phone.running) slowest = std::min(slowest, phone.world->time());
    }
    link_->publish(slot_, slowest);
  }

  // No phone runs any more, or every one has run --run-for.
  bool finished() const {
    // The run lasts until the slowest running phone gets there; faster ones are stepped on
    // meanwhile.
    for (const auto& phone : phones_) {
      if (phone.running && (!options_.runFor || phone.world->time() < *options_.runFor - 1e-9)) return false;
    }
    return true;
  }

  AppOptions options_;
  std::vector<LightPhone> phones_;
  std::shared_ptr<LightPhoneLog> log_;
  std::shared_ptr<ClockLink> link_;
  int slot_ = 1;
  bool listening_ = false;
  std::string requests_;  // a request line not yet whole
};

}  // namespace

int runLightPhones(const AppOptions& options, volatile std::sig_atomic_t& stop) {
  // Read first, so that a bad file throws before any process-wide setting changes.
  auto phones = readPhones(*options.lightPhones);
  raiseOpenFileLimit();
  Texture::shareFilePictures(true);
  LightPhones host(options, std::move(phones));
  host.listenToRequests();
  host.start();
  host.run(stop);
  return 0;
}

}  // namespace zv
