// The investigation screen in the real zevarinte-app, against the real show server on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/camera/PictureFile.h"
#include "platform/qr/PlacedPicture.h"
#include "platform/qr/QrPicture.h"
#include "support/ProgramFixture.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Title and text stand together in one log line, and the camera test finds the alert by it.
const std::string kPermissionAlert =
    "alert \"ATTENZIONE\": DEVI AUTORIZZARE L'ACCESSO ALLA FOTOCAMERA PER POTER USARE ZEVARINTE";

using AppLog = test::ProgramRun;

// Each test sets the show's state with query, runs the app until it exits, and only then reads
// what happened from the app's log, the server's log and further queries. The state has to be set
// first, since nothing here can step in while the app runs.
class InvestigationProgramTest : public test::ProgramFixture {
 protected:
  InvestigationProgramTest() : ProgramFixture({"--memory", "--verbose"}) {}
  // One line holds the time, the action and the object to press. It is written before every test
  // because runApp always passes this file.
  void SetUp() override { std::ofstream(path("alert.txt")) << "1.5 tap AlertButton\n"; }

  // A folder holding one 1920 x 1080 camera picture of a printed card with a code holding text.
  std::string cameraShowing(const std::string& text) {
    // The text becomes part of the folder's name, so it must be valid in a file name. Different
    // texts get separate folders.
    const fs::path dir = path("camera-" + text);
    fs::create_directories(dir);
    writePng(test::placePicture(makeQrPicture(text, 8, 4), 1920, 1080, 960, 540, 2.5, 6.0, 8, 5), dir / "card.png");
    return "frames:" + dir.string();
  }

  // Headless, four app seconds a real second; the alert's button is pressed at 1.5 s.
  AppLog runApp(const std::string& camera, double seconds, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless",    "--server",         server.url(), "--camera",
                                  camera,          "--data",           path("data"), "--time-scale",
                                  "4",             "--run-for",        std::to_string(seconds),
                                  "--input",       path("alert.txt")};
    args.insert(args.end(), more.begin(), more.end());
    return test::runProgram(ZEVARINTE_APP_BIN, args, path("app-stderr.log"));
  }

  // Requests the server has logged whose query starts with q.
  std::size_t requestsTo(const std::string& q) const {
    // Opened afresh on each call, so the count covers what the server has written up to that
    // moment.
    std::ifstream in(serverLog());
    std::size_t found = 0;
    for (std::string line; std::getline(in, line);) {
      // q is matched right after the question mark and may be only the start of the query:
      // "add_to_set" counts such requests for any value, and "add_to_set&value=7" would count
      // value=70 too.
      if (line.find("GET /server/index.php?" + q) != std::string::npos) ++found;
    }
    return found;
  }
};

TEST_F(InvestigationProgramTest, ACodeOfTheFirstInvestigationIsSentOnceThenReportedAsCollected) {
  ASSERT_EQ(query("send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  const AppLog log = runApp(cameraShowing("7"), 9);
  ASSERT_EQ(log.exitCode, 0) << log.all();
  const auto found = log.findAll("code \"7\": new clue 7");
  const auto again = log.findAll("code \"7\": Hai già questa prova");
  // The card stays in view for the whole run, so the code is read again after it was accepted. The
  // new clue must appear once, and later readings must say it is already held.
  ASSERT_EQ(found.size(), 1u) << log.all();
  ASSERT_FALSE(again.empty()) << log.all();
  EXPECT_LT(found[0], again[0]);
  // The log line just before the new clue must be the vibration. The text is cut two characters
  // after the first ']', past the bracket and a space: "[x] vibrate" gives "vibrate".
  EXPECT_EQ(log.lines[found[0] - 1].substr(log.lines[found[0] - 1].find(']') + 2), "vibrate");
  // The server's own log confirms that the later readings sent nothing more.
  EXPECT_EQ(requestsTo("add_to_set&value=7"), 1u);
  EXPECT_EQ(query("get_value_hash&key=ITEMS_COLLECTED")["ITEMS"], nlohmann::json::array({7}));
}

TEST_F(InvestigationProgramTest, ACodeOfTheSecondInvestigationIsRefusedInTheFirst) {
  ASSERT_EQ(query("send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  const AppLog log = runApp(cameraShowing("25"), 7);
  ASSERT_EQ(log.exitCode, 0) << log.all();
  // At least once, because how often a card in view is judged depends on the run.
  EXPECT_GE(log.count("code \"25\": Interessante! Ma non mi serve adesso"), 1u) << log.all();
  EXPECT_EQ(log.countContaining("new clue"), 0u);
  // No value is given, so a request to add any clue would count.
  EXPECT_EQ(requestsTo("add_to_set"), 0u);
  EXPECT_EQ(query("get_value_hash&key=ITEMS_COLLECTED")["ITEMS"].size(), 0u);
}

TEST_F(InvestigationProgramTest, TheWaitFlagStopsDecodingAndShowsTheWaitPanel) {
  ASSERT_EQ(query("send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  ASSERT_EQ(query("set_wait_yes")["STATUS"], "OK");
  // The card comes into view at 4 s, long after the screen's first answers brought the flag.
  const std::string frames = cameraShowing("7").substr(std::string("frames:").size());
  CameraFrame empty;
  empty.width = 1920;
  empty.height = 1080;
  // Four bytes per pixel, all 120: a uniform picture with no code in it to decode.
  empty.rgba.assign(1920u * 1080u * 4u, 120);
  writePng(empty, fs::path(frames).parent_path() / "empty.png");
  // The script's second line reads "4 camera-7/card.png". Both names are relative, and empty.png
  // lies beside the camera-7 folder, in the same place as the script.
  std::ofstream(path("camera.txt")) << "0 empty.png\n4 " << fs::path(frames).filename().string() << "/card.png\n";
  // The picture is taken at 7 s, three seconds after the card came into view and one before the
  // run ends.
  const AppLog log = runApp("script:" + path("camera.txt"), 8, {"--screenshot-at", "7:" + path("wait.png")});
  ASSERT_EQ(log.exitCode, 0) << log.all();
  EXPECT_EQ(log.count("screen InvestigationScreen"), 1u) << log.all();
  EXPECT_EQ(log.countContaining("code \""), 0u) << log.all();
  EXPECT_EQ(requestsTo("add_to_set"), 0u);
  // The wait card's gold rule, where the camera picture would otherwise show.
  std::string error;
  auto shot = readPictureFile(path("wait.png"), error);
  ASSERT_TRUE(shot) << error;
  // Offset of the pixel at x 540, y 565, with rows stored one after another and four bytes each
  // pixel. For a width of 1080 that is (565 * 1080 + 540) * 4 = 2442960.
  const std::size_t at = (static_cast<std::size_t>(565) * shot->width + 540) * 4;
  // Red, green and blue may each be off by 6, which leaves room for small differences in drawing.
  EXPECT_NEAR(shot->rgba[at + 0], 232, 6);
  EXPECT_NEAR(shot->rgba[at + 1], 190, 6);
  EXPECT_NEAR(shot->rgba[at + 2], 92, 6);
}

TEST_F(InvestigationProgramTest, ARefusedCameraShowsThePermissionAlertAndItsButtonIsLogged) {
  ASSERT_EQ(query("send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  const AppLog log = runApp("denied", 6, {"--ack-alerts"});
  ASSERT_EQ(log.exitCode, 0) << log.all();
  const auto screen = log.findAll("screen InvestigationScreen");
  const auto alert = log.findAll(kPermissionAlert);
  const auto pressed = log.findAll("Button pressed: OK");
  ASSERT_EQ(screen.size(), 1u) << log.all();
  ASSERT_EQ(alert.size(), 1u) << log.all();
  ASSERT_EQ(pressed.size(), 1u) << log.all();
  // The found values are positions in the log, so these two comparisons prove the order: the
  // screen opens, the alert appears, and then its button is pressed.
  EXPECT_LT(screen[0], alert[0]);
  EXPECT_LT(alert[0], pressed[0]);
  EXPECT_EQ(log.countContaining("code \""), 0u);
}

}  // namespace
}  // namespace zv
