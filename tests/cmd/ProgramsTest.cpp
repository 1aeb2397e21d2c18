/*
 * Runs the built gallery and console programs through the shell and judges them from outside, by
 * exit code, printed text and files written. Each test has a folder of its own and an environment
 * that the programs inherit, set so that they need neither a display nor a sound device. No show
 * server is started: the console is pointed at a loopback port that refuses connections, so these
 * tests cover what it does before and without a server. The paths of the programs and the assets
 * come in as macros.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/PngSize.h"

namespace {

namespace fs = std::filesystem;
using zv::test::pngSize;

struct Run {
  int exitCode;
  std::string output;  // standard output and error together
};

// Reads the output to its end before closing the pipe; closed earlier, a program that was still
// printing would be cut off. An exit code of -1 means that the command could not be started or
// that its shell did not exit normally.
Run run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  // pclose gives a wait status, not an exit code: on Linux a program that exits with 3 comes back
  // as 768, which the macros turn into 3 again.
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Inside single quotes the shell leaves spaces and dollar signs alone. The path must not contain a
// single quote itself.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct ProgramsTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("zv-programs-" + std::to_string(::getpid()));
  // The two drivers give way to ones already set by the caller, but the data folder is always
  // replaced, which keeps the programs' data within the folder that TearDown deletes.
  void SetUp() override {
    fs::create_directories(dir);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("ZEVARINTE_DATA_DIR", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ProgramsTest, GalleryRendersAPortraitScreenWithNoDisplay) {
  auto png = dir / "gallery.png";
  auto result = run(std::string(ZEVARINTE_GALLERY_BIN) + " gallery --out " + quoted(png));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(pngSize(png), std::make_pair(1080u, 1920u));
}

// Every picture of the walk through the app's screens is written, and every button on the way
// is found and pressed.
TEST_F(ProgramsTest, AppScreensWalksThroughEveryScreenAndModal) {
  // The folder does not exist yet; the program has to create it.
  auto shots = dir / "app-screens";
  auto result = run(std::string(ZEVARINTE_GALLERY_BIN) + " app-screens --out " + quoted(shots));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // Looked for besides the exit code, so that a button that could not be pressed fails the test
  // even when the walk reaches its end.
  EXPECT_EQ(result.output.find("cannot press"), std::string::npos) << result.output;
  // These names are the file names the program writes, so a picture that is renamed there has to
  // be renamed here as well.
  for (const char* name : {"01-splash", "02-tutorial", "03-tutorial-without-swipe", "04-start", "05-menu", "06-inventory",
                           "07-clue-card", "07b-clue-card-long", "08-clue-acquired", "09-vote", "09b-vote-sending",
                           "09c-vote-sending-offline", "10-vote-after", "10b-vote-not-counted", "10c-alert-long",
                           "11-investigation"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pngSize(shots / (std::string(name) + ".png")), std::make_pair(1080u, 1920u));
  }
  // Without --out there is nowhere to write, which is a usage error.
  EXPECT_EQ(run(std::string(ZEVARINTE_GALLERY_BIN) + " app-screens").exitCode, 2);
}

TEST_F(ProgramsTest, CueCheckPassesTheAuthoredSheetAndFailsABrokenOne) {
  auto good = run(std::string(ZEVARINTE_CONSOLE_BIN) + " --check-cues " + quoted(fs::path(ZEVARINTE_ASSET_DIR) / "show/cues.json"));
  EXPECT_EQ(good.exitCode, 0) << good.output;
  EXPECT_NE(good.output.find("0 error(s)"), std::string::npos) << good.output;

  auto broken = dir / "broken.json";
  // "Dopo" breaks two rules: its status is misspelt, and its time, 0:04:00, lies before the
  // 0:05:00 of "Voto". The unnamed stream closes at the end of the statement, so the file is
  // complete before the program reads it.
  std::ofstream(broken) << R"({"Timecode": [
    {"MarkerName": "Apertura", "ServerStatus": "IN_PROGRESS", "Hour": 0, "Minute": 0, "Second": 0},
    {"MarkerName": "Voto", "ServerStatus": "VOTING1", "Hour": 0, "Minute": 5, "Second": 0},
    {"MarkerName": "Dopo", "ServerStatus": "IN_PROGRES", "Hour": 0, "Minute": 4, "Second": 0},
    {"MarkerName": "Fine", "ServerStatus": "OK", "Hour": 0, "Minute": 9, "Second": 0}]})";
  auto bad = run(std::string(ZEVARINTE_CONSOLE_BIN) + " --check-cues " + quoted(broken));
  EXPECT_NE(bad.exitCode, 0) << bad.output;
  EXPECT_NE(bad.output.find("IN_PROGRES"), std::string::npos) << bad.output;
  EXPECT_NE(bad.output.find("Voto"), std::string::npos) << bad.output;
}

TEST_F(ProgramsTest, HeadlessRehearsalGoesOnWhenTheServerIsDown) {
  // Port 1 on loopback refuses at once: every request fails, and the show must still run.
  auto result = run(std::string(ZEVARINTE_CONSOLE_BIN) +
                    " --headless --server http://127.0.0.1:1/server/index.php --play --time-scale 0 --run-for 5");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // No request gets through here, so this line shows that the cue was played, not that a server
  // accepted it.
  EXPECT_NE(result.output.find("Status written: IN_PROGRESS"), std::string::npos) << result.output;
}

// What --check-cues finds, the console refuses to play, naming the entry.
TEST_F(ProgramsTest, ConsoleRefusesASheetTheCheckFails) {
  struct Case {
    const char* fault;
    const char* entry;
    const char* message;
  };
  // A status in the wrong case, a misspelt field and a missing one. Entries count from 1, which
  // makes "Voto" entry 2. The first fault leaves a time that can be read, so the message shows
  // 0:05:00; the other two give just the name.
  for (const auto& k : {Case{R"("ServerStatus": "Voting1", "Hour": 0, "Minute": 5, "Second": 0)",
                             R"(entry 2 "Voto" (0:05:00, Voting1): "Voting1" is not a show status)", ""},
                        Case{R"("ServerStatus": "VOTING1", "Hour": 0, "Minute": 5, "Secnd": 0)", R"(entry 2 ("Voto"))",
                             R"(unknown field "Secnd")"},
                        Case{R"("ServerStatus": "VOTING1", "Minute": 5, "Second": 0)", R"(entry 2 ("Voto"))",
                             "Hour is missing"}}) {
    SCOPED_TRACE(k.fault);
    auto sheet = dir / "sheet.json";
    // The fault goes into the second entry while the other three stay the same, so a refusal that
    // names another entry would be wrong.
    std::ofstream(sheet) << R"({"Timecode": [
      {"MarkerName": "Apertura", "ServerStatus": "IN_PROGRESS", "Hour": 0, "Minute": 0, "Second": 0},
      {"MarkerName": "Voto", )" << k.fault << R"(},
      {"MarkerName": "Esito", "ServerStatus": "OK", "Hour": 0, "Minute": 8, "Second": 0},
      {"MarkerName": "Fine", "ServerStatus": "OK", "Hour": 1, "Minute": 30, "Second": 0}]})";
    auto result = run(std::string(ZEVARINTE_CONSOLE_BIN) + " --headless --server http://127.0.0.1:1/server/index.php --cues " +
                      quoted(sheet) + " --run-for 1");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find(k.entry), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(k.message), std::string::npos) << result.output;
    // The refusal has to come before the show starts: no status may have been written by then.
    EXPECT_EQ(result.output.find("Status written"), std::string::npos) << result.output;
  }
}

// A window run with a track plays it aloud: no sound device, or a track that ends before the cue
// sheet does, and it refuses to start rather than run a silent or short show.
TEST_F(ProgramsTest, ConsoleWindowRefusesToRunAShowItCannotPlay) {
  const std::string console = std::string(ZEVARINTE_CONSOLE_BIN) + " --server http://127.0.0.1:1/server/index.php";
  const std::string shortTrack = quoted(fs::path(ZEVARINTE_ASSET_DIR) / "Audio/Jingle.ogg");
  // Set in front of the command, this replaces the dummy driver from SetUp for that one run. The
  // dummy would count as a working device, while SDL knows no driver of this name and cannot open
  // any sound.
  const std::string noDevice = "SDL_AUDIODRIVER=no-such-driver ";

  // The jingle is too short for the sheet as well, but the test asks for the message about the
  // device, which also has to mention --silent as the way round it.
  auto deaf = run(noDevice + console + " --track " + shortTrack + " --run-for 1");
  EXPECT_EQ(deaf.exitCode, 1) << deaf.output;
  EXPECT_NE(deaf.output.find("no audio device"), std::string::npos) << deaf.output;
  EXPECT_NE(deaf.output.find("--silent"), std::string::npos) << deaf.output;

  // --silent lifts the need for a device but not the check of the track's length. The time is that
  // of the last entry in the sheet used when no --cues is given, 5235 seconds in, so moving that
  // entry changes this text.
  auto tooShort = run(noDevice + console + " --silent --track " + shortTrack + " --run-for 1");
  EXPECT_EQ(tooShort.exitCode, 1) << tooShort.output;
  EXPECT_NE(tooShort.output.find("is shorter than the cue sheet, whose last entry is at 1:27:15"), std::string::npos)
      << tooShort.output;

  // With neither a track nor a need for sound, the same missing device must not keep the window
  // from starting.
  auto silent = run(noDevice + console + " --silent --run-for 1");
  EXPECT_EQ(silent.exitCode, 0) << silent.output;
}

TEST_F(ProgramsTest, ConsoleRefusesAnEmptyCueSheetWithAClearMessage) {
  auto empty = dir / "empty.json";
  std::ofstream(empty) << R"({"Timecode": []})";
  auto result = run(std::string(ZEVARINTE_CONSOLE_BIN) + " --headless --server http://127.0.0.1:1/server/index.php --cues " +
                    quoted(empty) + " --run-for 1");
  // Any failing code will do here; the message is what matters.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.output.find("no entries"), std::string::npos) << result.output;
}

}  // namespace
