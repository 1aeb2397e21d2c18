// Seat tickets in the companion app: the real program, its camera fed real QR pictures made by
// `zevarinte seat-codes`, against the real show server with --seats-secret on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/camera/PictureFile.h"
#include "platform/qr/PlacedPicture.h"
#include "platform/qr/QrDecoder.h"
#include "platform/qr/QrPicture.h"
#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using showserver::testing::HttpClient;
using showserver::testing::ServerProcess;
using showserver::testing::TempFolder;

bool has(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

// A file that can't be opened gives an empty string rather than an error.
std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test its own folder holding real seat codes for A1 and A2, a genuine and a forged
// ticket for A1, and a frame with no code in it. A failed ASSERT in SetUp keeps the test body from
// running.
class SeatTicketProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useHeadlessSdl();
    // The unnamed stream is closed at the end of its statement, so the text is on disk before the
    // program below reads it. The other scripts in these tests are written the same way.
    std::ofstream(dir() / "seats.txt") << "A1\nA2\n";
    std::ofstream(dir() / "secret") << "the secret of tonight's show, long enough\n";
    auto made = test::runProgram(ZEVARINTE_BIN,
                                 {"seat-codes", "--seats", (dir() / "seats.txt").string(), "--secret",
                                  (dir() / "secret").string(), "--out", (dir() / "codes").string()},
                                 (dir() / "seat-codes.log").string());
    ASSERT_EQ(made.exitCode, 0) << made.all();
    // The code on the ticket, as the camera will read it, to forge one from.
    std::string error;
    auto frame = readPictureFile(dir() / "codes" / "A1.png", error);
    ASSERT_TRUE(frame) << error;
    // A picture that can't be decoded gives an empty string, which then fails the prefix check on
    // the next line.
    a1Code = QrDecoder().decode(*frame).value_or("");
    // rfind with position 0 can match at the start alone, so this is a prefix test. It also
    // guarantees that the code isn't empty, which back() below needs.
    ASSERT_EQ(a1Code.rfind("ZVSEAT:A1:", 0), 0u) << a1Code;
    std::string forged = a1Code;
    // Changes the last character and nothing else: '0' becomes '1', and any other character
    // becomes '0'. The forged code always differs from the real one but still names seat A1, so
    // the refusal has to come from the server's check.
    forged.back() = forged.back() == '0' ? '1' : '0';
    writeTicket("forged", makeQrPicture(forged, 8, 4));
    writeTicket("A1", *frame);
    // The picture is placed at -4000, -4000, far outside the 1280 by 720 frame, so the camera sees
    // nothing to decode.
    writePng(test::placePicture(makeQrPicture("x", 1, 1), 1280, 720, -4000, -4000, 1.0, 0.0, 0, 0),
             dir() / "blank.png");
  }

  fs::path dir() const { return fs::path(folder.path()); }

  // The ticket held before the camera: its picture placed in a camera-sized frame.
  void writeTicket(const std::string& name, const CameraFrame& code) {
    // 640, 360 is the middle of the 1280 by 720 frame. The file is named "ticket-" plus the name,
    // as the camera scripts refer to it.
    writePng(test::placePicture(code, 1280, 720, 640, 360, 1.0, 0.0, 0, 0), dir() / ("ticket-" + name + ".png"));
  }

  // Each script line is a time and the picture shown from then on. The script is saved beside the
  // pictures, which it names without a folder, and the result is the value for --camera.
  std::string cameraScript(const std::string& name, const std::string& lines) {
    std::ofstream(dir() / (name + ".txt")) << lines;
    return "script:" + (dir() / (name + ".txt")).string();
  }

  nlohmann::json query(ServerProcess& server, const std::string& q) {
    auto reply = http.get(server.url() + "?" + q);
    EXPECT_FALSE(reply.transportError) << q;
    // Parsing is told not to throw, so a body that isn't JSON comes back as a discarded value.
    return nlohmann::json::parse(reply.body, nullptr, false);
  }

  test::ProgramRun runApp(ServerProcess& server, const std::string& phone, std::vector<std::string> more,
                          const std::function<bool(const std::string&)>& onLine) {
    // The data folder is named after the phone. Two runs with the same phone name share what the
    // app has kept, and different names act as separate phones.
    std::vector<std::string> args{"--headless", "--server", server.url(), "--data", (dir() / phone).string(),
                                  "--time-scale", "4", "--run-for", "60"};
    args.insert(args.end(), more.begin(), more.end());
    return test::runProgram(ZEVARINTE_APP_BIN, args, (dir() / (phone + "-stderr.log")).string(), onLine);
  }

  TempFolder folder;
  HttpClient http;
  std::string a1Code;
};

// Phone 1 taps a vote: the app asks for the seat; a forged ticket is refused and told, the real one
// counts the vote. Phone 2, on the same seat, votes the other way: the seat has voted already.
TEST_F(SeatTicketProgramTest, TheSeatIsAskedForOnceAForgedOneIsRefusedAndASeatVotesOnce) {
  // The server gets the same secret file that the codes were made with; otherwise the real ticket
  // would be refused too.
  ServerProcess server({"--memory", "--seats-secret", (dir() / "secret").string()}, (dir() / "server.log").string());
  ASSERT_EQ(query(server, "send_data&key=STATUS&value=VOTING1")["STATUS"], "OK");
  std::ofstream(dir() / "tap0.txt") << "3 tap VoteOption0\n";
  // The tap comes at 3, the forged ticket at 6, a blank at 12 and the real ticket at 14. The
  // pictures taken at 5 and 11 therefore show the prompt before any ticket and the state after the
  // refusal.
  const auto camera1 = cameraScript("camera1", "0 blank.png\n6 ticket-forged.png\n12 blank.png\n14 ticket-A1.png\n");
  const auto first = runApp(server, "phone1",
                            {"--camera", camera1, "--input", (dir() / "tap0.txt").string(), "--screenshot-at",
                             "5:" + (dir() / "prompt.png").string(), "--screenshot-at",
                             "11:" + (dir() / "refused.png").string()},
                            [](const std::string& line) { return has(line, "vote voto1_duca counted"); });
  const auto asked = first.find("seat scan: asking for the seat's code");
  const auto refused = first.findContaining("seat code of seat A1 refused by the server");
  const auto told = first.find("seat scan: the seat's code was refused; asking again");
  const auto counted = first.find("vote voto1_duca counted");
  // The last event is checked against the number of lines to show it was found. The earlier ones
  // must each come before the next, so they must have been found as well.
  ASSERT_LT(counted, first.lines.size()) << first.all();
  EXPECT_LT(first.find("vote voto1_duca"), asked) << first.all();
  EXPECT_LT(asked, refused) << first.all();
  EXPECT_LT(refused, told) << first.all();
  EXPECT_LT(told, counted) << first.all();
  EXPECT_EQ(first.count("seat scan: asking for the seat's code"), 1u) << first.all();
  EXPECT_EQ(query(server, "get_votes&id=0")["VOTES"], nlohmann::json({{"voto1_duca", 1}, {"voto1_rigoletto", 0}}));
  // Kept like the phone id; never written to the log in full.
  EXPECT_NE(fileText(dir() / "phone1" / "settings.json").find(a1Code), std::string::npos);
  EXPECT_EQ(first.all().find(a1Code), std::string::npos) << "the seat code is a ticket: not for the log";

  std::ofstream(dir() / "tap1.txt") << "3 tap VoteOption1\n";
  const auto camera2 = cameraScript("camera2", "0 ticket-A1.png\n");
  const auto second = runApp(server, "phone2", {"--camera", camera2, "--input", (dir() / "tap1.txt").string()},
                             [](const std::string& line) { return has(line, "vote voto1_rigoletto counted"); });
  // The app reports this vote as counted although the server's totals, checked below, stay at 1
  // and 0.
  ASSERT_TRUE(second.has("vote voto1_rigoletto counted")) << second.all();
  EXPECT_TRUE(second.has("seat scan: asking for the seat's code")) << second.all();
  EXPECT_EQ(query(server, "get_votes&id=0")["VOTES"], nlohmann::json({{"voto1_duca", 1}, {"voto1_rigoletto", 0}}))
      << "two phones on one seat are one vote";

  // The seat is kept: the next vote goes with it at once, without asking.
  ASSERT_EQ(query(server, "send_data&key=STATUS&value=VOTING2")["STATUS"], "OK");
  // Runs phone2 again on its kept data with the camera denied. No ticket can be scanned, so a
  // counted vote shows that the seat came from the first run.
  const auto third = runApp(server, "phone2", {"--camera", "denied", "--input", (dir() / "tap1.txt").string()},
                            [](const std::string& line) { return has(line, "vote voto2_rigoletto counted"); });
  ASSERT_TRUE(third.has("vote voto2_rigoletto counted")) << third.all();
  EXPECT_FALSE(third.has("seat scan: asking for the seat's code")) << third.all();
  EXPECT_EQ(query(server, "get_votes&id=1")["VOTES"]["voto2_rigoletto"], 1);
}

// A show without seat tickets: the vote goes at once, nothing asks for a seat, nothing is kept.
TEST_F(SeatTicketProgramTest, WithoutSeatTicketsNothingOfThemShows) {
  ServerProcess server({"--memory"}, (dir() / "server.log").string());
  ASSERT_EQ(query(server, "send_data&key=STATUS&value=VOTING1")["STATUS"], "OK");
  std::ofstream(dir() / "tap0.txt") << "3 tap VoteOption0\n";
  // A valid ticket is in view from the start, so the absence of "seat" lines shows that the app
  // left it alone, not that it had nothing to read.
  const auto camera = cameraScript("camera", "0 ticket-A1.png\n");
  const auto run = runApp(server, "phone", {"--camera", camera, "--input", (dir() / "tap0.txt").string()},
                          [](const std::string& line) { return has(line, "vote voto1_duca counted"); });
  ASSERT_TRUE(run.has("vote voto1_duca counted")) << run.all();
  // Matches any line with "seat" in it, so a new log line using that word would fail here even
  // without a scan.
  EXPECT_EQ(run.countContaining("seat"), 0u) << run.all();
  EXPECT_EQ(fileText(dir() / "phone" / "settings.json").find("SEAT_CODE"), std::string::npos);
  EXPECT_EQ(query(server, "get_votes&id=0")["VOTES"]["voto1_duca"], 1);
}

}  // namespace
}  // namespace zv
