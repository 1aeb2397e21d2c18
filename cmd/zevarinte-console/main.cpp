// zevarinte-console: the operator's show console (window), its headless rehearsal mode, and the
// cue sheet linter.
#include <SDL.h>

#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "console/AnswerLimit.h"
#include "engine/LogText.h"
#include "ConsoleOptions.h"
#include "console/Branch.h"
#include "console/ClockText.h"
#include "console/ConsoleScene.h"
#include "console/CueCheck.h"
#include "console/PCAppManager.h"
#include "console/Timecodes.h"
#include "engine/ClockLink.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/MixerAudioPlayer.h"
#include "platform/audio/SilentAudioPlayer.h"
#include "platform/http/HttpClient.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlEventPump.h"
#include "server/Globals.h"
#include "shared/ServerData.h"
#include "shared/VotingFile.h"
#include "ui/EventSystem.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

// Rehearsal log on standard output, each line stamped with the console's own clock.
class StampedLogSink : public LogSink {
 public:
  explicit StampedLogSink(const World& world) : world_(world) {}
  void write(const LogEntry& entry) override {
    std::printf("[%s] %s%s\n", formatClock(world_.time()).c_str(),
                entry.level == LogLevel::Info ? "" : (std::string(toString(entry.level)) + ": ").c_str(),
                entry.message.c_str());
    std::fflush(stdout);
  }

 private:
  const World& world_;
};

// Transfers a little longer than the console waits for its own polls, so that those it has given
// up on do not pile up against a server that never answers, and its own limit is the one seen.
void installHttp(World& world) {
  CurlTransport::Options curl;
  curl.requestLimit = std::chrono::milliseconds(static_cast<long>(kAnswerLimitSeconds * 1000) + 500);
  HttpClient::installCurl(world, curl);
}

volatile std::sig_atomic_t stopAsked = 0;

void askToStop(int) { stopAsked = 1; }

// Ctrl-C or a kill ends the run as closing the window does, so the way out below is taken.
FrameLoop::Options loopOptions(World& world, const ConsoleOptions& options) {
  std::signal(SIGINT, askToStop);
  std::signal(SIGTERM, askToStop);
  FrameLoop::Options loop;
  loop.runFor = options.runFor;
  loop.afterFrame = [&world] {
    if (stopAsked) world.requestQuit();
  };
  return loop;
}

// The console leads the rehearsal's phones: its time is published each frame, and on a virtual
// clock it waits while the slowest phone is more than kLead behind, so that however loaded the
// machine, every phone sees the show where the console plays it.
void leadClock(World& world, const ConsoleOptions& options, FrameLoop::Options& loop) {
  constexpr double kLead = 1.0;
  if (!options.leadClock) return;
  auto link = ClockLink::open(*options.leadClock);
  link->publish(0, world.time());
  loop.holdUntil = [link]() -> std::optional<double> {
    auto slowest = link->slowestFollower();
    if (!slowest) return std::nullopt;
    return *slowest + kLead;
  };
  loop.afterFrame = [link, &world, after = std::move(loop.afterFrame)] {
    link->publish(0, world.time());
    if (after) after();
  };
}

// A console leaving during a jingle would hold every phone's scanning until the next console
// clears the flag: clear it, and give the request up to a second to get out.
void leaveShow(World& world, PCAppManager& manager) {
  manager.ClearWaitFlagOnExit();
  auto* client = world.service<HttpClient>();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (client && client->inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
    client->pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int checkCuesCommand(const std::filesystem::path& file) {
  std::shared_ptr<Timecodes> sheet;
  try {
    sheet = Timecodes::fromFile(file);
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
  int errors = 0;
  for (const auto& problem : checkCues(*sheet)) {
    std::printf("%s\n", describe(problem, *sheet).c_str());
    if (problem.severity == CueProblem::Severity::Error) ++errors;
  }
  std::printf("%s: %zu entries, %d error(s)\n", file.string().c_str(), sheet->Timecode.size(), errors);
  return errors ? 1 : 0;
}

// One line a cue, tab-separated: start, end, status, marker (for scripts).
int printCuesCommand(const std::filesystem::path& file) {
  auto sheet = Timecodes::fromFile(file);
  for (std::size_t i = 0; i + 1 < sheet->Timecode.size(); ++i) {
    const auto& tc = sheet->Timecode[i];
    std::printf("%d\t%d\t%s\t%s\n", Timecodes::ToSeconds(tc), Timecodes::ToSeconds(sheet->Timecode[i + 1]),
                tc.ServerStatus.c_str(), tc.MarkerName.c_str());
  }
  return 0;
}

// The console weighs option 0 against option 1 of each branching vote's group.
std::shared_ptr<ServerData> loadShowState(const std::filesystem::path& voting) {
  auto groups = loadVotingFile(voting);
  for (const auto& vote : kBranchingVotes) {
    const auto group = static_cast<std::size_t>(vote.group);
    if (group >= groups.size() || groups[group].Element.size() < 2) {
      throw std::runtime_error("voting file " + voting.string() + ": vote group " + std::to_string(group) +
                               " needs at least two options for the console");
    }
  }
  return std::make_shared<ServerData>(std::move(groups));
}

std::filesystem::path demoTrack() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "show" / "demo-track.ogg";
}

// The recording, or a silent track as long as the cue sheet when there is none.
void prepareTrack(AudioPlayer& player, const ConsoleOptions& options, const Timecodes& sheet) {
  std::optional<std::filesystem::path> track = options.track;
  if (!track && std::filesystem::exists(demoTrack())) track = demoTrack();
  if (track) {
    if (!player.openTrack(*track)) throw std::runtime_error("the show track cannot be played");
    Log::info("Show track " + track->string() + ", " + formatClock(player.trackLength()));
    // Cues past the end could never be reached, and the show would stop short of its end.
    if (player.trackLength() + 0.5 < sheet.Duration()) {
      throw std::runtime_error("the show track " + track->string() + " (" + formatClock(player.trackLength()) +
                               ") is shorter than the cue sheet, whose last entry is at " +
                               formatClock(sheet.Duration()));
    }
    return;
  }
  auto* silent = dynamic_cast<SilentAudioPlayer*>(&player);
  if (!silent) throw std::runtime_error("no show track: pass --track FILE or run scripts/content/make-show-track.sh");
  silent->setTrackLength(sheet.Duration());
  Log::info("No show track: a silent track of " + formatClock(sheet.Duration()));
}

struct Show {
  std::shared_ptr<Timecodes> sheet;
  std::shared_ptr<ServerData> state;
  std::shared_ptr<AudioClip> jingle;
};

Show loadShow(const ConsoleOptions& options, World& world) {
  Show show{Timecodes::fromFile(options.cues), loadShowState(options.voting), world.assets().load<AudioClip>("Audio/Jingle")};
  refuseUnsoundSheet(*show.sheet, "cue sheet " + options.cues.string());
  if (!show.jingle) Log::warning("No jingle at Audio/Jingle: new clues will play their audio only");
  return show;
}

// The server answers in real time: a rehearsal at X times real time waits X times as long on its
// own clock, and one as fast as it goes leaves the limit to the transfers' own (half a second more).
double answerLimit(const World& world, const ConsoleOptions& options) {
  if (!world.clock().isVirtual()) return kAnswerLimitSeconds;
  return options.timeScale > 0 ? kAnswerLimitSeconds * options.timeScale : 1e9;
}

PCAppManager& startScene(World& world, const Show& show, std::shared_ptr<AudioPlayer> player, const ConsoleOptions& options) {
  prepareTrack(*player, options, *show.sheet);
  if (options.seek) player->setPosition(*options.seek);
  auto& manager =
      buildConsoleScene(world, {show.sheet, show.state, player, show.jingle, answerLimit(world, options)});
  world.tick();  // start-up: timeline, first items query and first status
  if (options.play) manager.Play();
  return manager;
}

int runHeadless(const ConsoleOptions& options) {
  World world;
  auto sink = std::make_shared<StampedLogSink>(world);
  Log::addSink(sink);
  Log::setStderrEnabled(false);
  installHttp(world);
  Show show = loadShow(options, world);
  auto player = std::make_shared<SilentAudioPlayer>([&world] { return world.time(); });
  auto& manager = startScene(world, show, player, options);
  auto loop = loopOptions(world, options);
  loop.timeScale = options.timeScale;
  leadClock(world, options, loop);
  FrameLoop(world).run(loop);
  leaveShow(world, manager);
  Log::removeSink(sink);
  return 0;
}

int screenshot(const ConsoleOptions& options) {
  World world;
  installHttp(world);
  Show show = loadShow(options, world);
  auto player = std::make_shared<SilentAudioPlayer>([&world] { return world.time(); });
  auto& renderer = UiRenderer::install(world, SdlCanvas::offscreen(1920, 1080));
  auto& manager = startScene(world, show, player, options);
  // A little over a second of the console, and the server's answers, so that the picture shows
  // the reachability and, during a vote, the counts of the second poll.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while ((!manager.serverLink().everAnswered || world.time() < 1.3) && std::chrono::steady_clock::now() < deadline) {
    world.advance(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  world.advance(1.0 / 60.0);
  if (!renderer.saveScreenshot(*options.screenshot)) throw std::runtime_error("the screenshot cannot be written");
  Log::info("Screenshot written to " + options.screenshot->string());
  return 0;
}

// A window run plays the show's sound: without a device it refuses, unless asked to run silent.
std::shared_ptr<AudioPlayer> windowAudio(World& world, const ConsoleOptions& options) {
  if (!options.silent) {
    if (auto mixer = MixerAudioPlayer::create()) return std::shared_ptr<AudioPlayer>(std::move(mixer));
    if (options.track || std::filesystem::exists(demoTrack())) {
      throw std::runtime_error("no audio device, so the show track cannot be heard; check the sound card, or pass "
                               "--silent to run the window without sound on the console's clock");
    }
  }
  Log::warning("No sound: the show runs silent on the console's clock");
  return std::make_shared<SilentAudioPlayer>([&world] { return world.time(); });
}

int runWindow(const ConsoleOptions& options) {
  World world(std::make_shared<RealClock>());
  installHttp(world);
  Show show = loadShow(options, world);
  std::shared_ptr<SdlCanvas> canvas = SdlCanvas::openWindow("Zevarinte · console di regia", 1920, 1080);
  if (!canvas) throw std::runtime_error("no window can be opened (use --headless or --screenshot without a display)");
  if (options.windowSize) SDL_SetWindowSize(canvas->window(), options.windowSize->first, options.windowSize->second);
  if (options.windowAt) SDL_SetWindowPosition(canvas->window(), options.windowAt->first, options.windowAt->second);
  UiRenderer::install(world, canvas);
  auto& events = EventSystem::of(world);
  auto pump = std::make_shared<SdlEventPump>(canvas.get());
  events.setSource([pump] { return pump->poll(); });
  auto& manager = startScene(world, show, windowAudio(world, options), options);
  bindConsoleKeys(events, manager);
  auto loop = loopOptions(world, options);
  leadClock(world, options, loop);
  FrameLoop(world).run(loop);
  leaveShow(world, manager);
  return 0;
}

int run(const ConsoleOptions& options) {
  if (options.help) {
    std::fputs(ConsoleOptions::usage(), stdout);
    return 0;
  }
  if (options.checkCues) return checkCuesCommand(*options.checkCues);
  if (options.printCues) return printCuesCommand(*options.printCues);
  if (options.server) {
    if (auto why = Globals::checkServerUrl(*options.server)) throw std::invalid_argument("--server: " + *why);
    Globals::SERVER_URL = *options.server;
  }
  if (options.screenshot) return screenshot(options);
  return options.headless ? runHeadless(options) : runWindow(options);
}

}  // namespace
}  // namespace zv

int main(int argc, char** argv) {
  try {
    return zv::run(zv::ConsoleOptions::parse(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "zevarinte-console: %s\n%s", zv::oneLogLine(e.what()).c_str(), zv::ConsoleOptions::usage());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zevarinte-console: %s\n", zv::oneLogLine(e.what()).c_str());
    return 1;
  }
}
