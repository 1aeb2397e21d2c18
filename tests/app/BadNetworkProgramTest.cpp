// The companion app on a bad night: the real program, through a loopback relay that drops and
// delays, against the real show server. What the screen says went through went through.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera/PictureFile.h"
#include "platform/net/FlakyProxy.h"
#include "platform/qr/PlacedPicture.h"
#include "platform/qr/QrPicture.h"
#include "support/ProgramFixture.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool has(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

class BadNetworkProgramTest : public test::ProgramFixture {
 protected:
  void setStatus(const std::string& status) {
    ASSERT_EQ(query("send_data&key=STATUS&value=" + status)["STATUS"], "OK") << status;
  }

  // The app through the proxy, headless, `scale` app seconds a real second.
  test::ProgramRun runApp(std::vector<std::string> more, const std::function<bool(const std::string&)>& onLine,
                          double scale = 4) {
    std::vector<std::string> args{"--headless", "--server", proxy.urlFor(server.url()), "--data", path("data"),
                                  "--time-scale", std::to_string(scale), "--run-for", "120"};
    args.insert(args.end(), more.begin(), more.end());
    return test::runProgram(ZEVARINTE_APP_BIN, args, path("app-stderr.log"), onLine);
  }

  // A camera script: code 7 from 3 s, a blank wall from 6 s, code 9 from 12 s (app seconds).
  std::string cameraFinding7Then9() {
    const fs::path dir = path("camera");
    fs::create_directories(dir);
    for (const char* code : {"7", "9"}) {
      writePng(test::placePicture(makeQrPicture(code, 8, 4), 1280, 720, 640, 360, 2.0, 6.0, 8, 5),
               dir / (std::string(code) + ".png"));
    }
    writePng(test::placePicture(makeQrPicture("x", 1, 1), 1280, 720, -4000, -4000, 1.0, 0.0, 0, 0), dir / "blank.png");
    std::ofstream(dir / "script.txt") << "0 blank.png\n3 7.png\n6 blank.png\n12 9.png\n";
    std::ofstream(path("alert.txt")) << "1.5 tap AlertButton\n";
    return "script:" + (dir / "script.txt").string();
  }

  FlakyProxy proxy{FlakyProxy::loopbackPort(server.url())};
};

// Found while offline, clue 9 waits, shown as found, and reaches the server once the link is back.
TEST_F(BadNetworkProgramTest, AClueFoundOfflineReachesTheServerWhenTheLinkIsBack) {
  setStatus("INVESTIGATION1");
  const auto run = runApp({"--camera", cameraFinding7Then9(), "--input", path("alert.txt")}, [&](const std::string& line) {
    if (has(line, "clue 7 delivered")) proxy.setDown(true);
    if (has(line, "add_to_set&value=9 failed")) proxy.setDown(false);
    return has(line, "clue 9 delivered");
  });
  ASSERT_EQ(run.exitCode, 0) << run.all();
  const auto found = run.findContaining("new clue 9");
  const auto failed = run.findContaining("add_to_set&value=9 failed");
  const auto delivered = run.findContaining("clue 9 delivered");
  ASSERT_LT(delivered, run.lines.size()) << run.all();
  EXPECT_LT(found, failed);
  EXPECT_LT(failed, delivered);
  EXPECT_EQ(query("get_value_hash&key=ITEMS_COLLECTED")["ITEMS"], nlohmann::json::parse("[7,9]"));
}

// Tapped while offline, the vote is counted once the link is back; until then it shows as on its
// way, and the phone says it is offline.
TEST_F(BadNetworkProgramTest, AVoteCastOfflineIsCountedOnceTheLinkIsBack) {
  setStatus("VOTING1");
  std::ofstream(path("vote.txt")) << "5 tap VoteOption0\n";
  const auto run = runApp({"--camera", "denied", "--input", path("vote.txt")}, [&](const std::string& line) {
    if (has(line, "modal VotingModal opened")) proxy.setDown(true);
    if (has(line, "increment_data&key=voto1_duca failed")) {
      std::this_thread::sleep_for(1500ms);  // offline for a while: retries wait
      proxy.setDown(false);
    }
    return has(line, "vote voto1_duca counted");
  });
  ASSERT_EQ(run.exitCode, 0) << run.all();
  const auto tapped = run.find("vote voto1_duca");
  const auto offline = run.findContaining("The server has not answered");
  const auto counted = run.find("vote voto1_duca counted");
  ASSERT_LT(counted, run.lines.size()) << run.all();
  EXPECT_LT(tapped, counted);
  EXPECT_LT(offline, counted) << run.all();
  EXPECT_EQ(query("get_votes&id=0")["VOTES"]["voto1_duca"], 1);
}

// The vote reaches the server but its answer is lost with the link: the phone cannot know, so it
// sends the vote again; the phone's id lets the server count it once.
TEST_F(BadNetworkProgramTest, AVoteWhoseAnswerWasLostIsSentAgainAndCountedOnce) {
  setStatus("VOTING1");
  std::ofstream(path("vote.txt")) << "3 tap VoteOption1\n";
  proxy.setAnswerDelay([](const std::string& head) {
    return has(head, "increment_data") ? FlakyProxy::Delay(1500) : FlakyProxy::Delay(0);
  });
  std::thread cutter;
  const auto run = runApp({"--camera", "denied", "--input", path("vote.txt")}, [&](const std::string& line) {
    if (line.size() > 12 && line.substr(12) == "vote voto1_rigoletto" && !cutter.joinable()) {
      cutter = std::thread([&] {
        std::this_thread::sleep_for(700ms);  // the vote is in, its answer held back: cut the link
        proxy.setAnswerDelay(nullptr);
        proxy.setDown(true);
        std::this_thread::sleep_for(300ms);
        proxy.setDown(false);
      });
    }
    return has(line, "vote voto1_rigoletto counted");
  });
  if (cutter.joinable()) cutter.join();
  ASSERT_EQ(run.exitCode, 0) << run.all();
  const auto failed = run.findContaining("increment_data&key=voto1_rigoletto failed");
  ASSERT_LT(failed, run.lines.size()) << "the answer was lost\n" << run.all();
  EXPECT_LT(failed, run.find("vote voto1_rigoletto counted"));
  EXPECT_EQ(query("get_votes&id=0")["VOTES"]["voto1_rigoletto"], 1) << "sent twice, counted once";
}

// Offline through the "OK", an investigation and into the next vote: the old vote closes, the new
// one opens, the vote tapped offline in the old one never counts and is told, and the new one does.
TEST_F(BadNetworkProgramTest, APhoneThatMissesTheOkFollowsTheStatusIntoTheNextVote) {
  setStatus("VOTING1");
  bool moved = false;
  const auto run = runApp({"--camera", "denied", "--voter", "first", "--seed", "4"}, [&](const std::string& line) {
    if (has(line, "modal VotingModal opened") && !moved) proxy.setDown(true);
    if (has(line, "increment_data&key=voto1_duca failed") && !moved) {
      moved = true;  // the show moves on while this phone is away
      setStatus("OK");
      setStatus("INVESTIGATION1");
      setStatus("VOTING2");
      proxy.setDown(false);
    }
    if (has(line, "vote voto2_duca counted")) setStatus("OK");  // the alert waits for the vote to close
    return has(line, "alert \"VOTO NON ARRIVATO\"");
  });
  ASSERT_EQ(run.exitCode, 0) << run.all();
  const auto dropped = run.findContaining("vote voto1_duca not delivered: VOTING1 is over");
  const auto closed = run.find("modal VotingModal closed");
  const auto second = run.find("modal VotingModal opened", run.find("modal VotingModal opened") + 1);
  ASSERT_LT(second, run.lines.size()) << run.all();
  EXPECT_LT(dropped, run.lines.size()) << run.all();
  EXPECT_LT(closed, run.lines.size()) << "the old vote goes as the new one comes";
  EXPECT_GT(run.findContaining("alert \"VOTO NON ARRIVATO\""), run.find("vote voto2_duca counted"))
      << "told once the open vote no longer needs the screen\n" << run.all();
  const auto first = query("get_votes&id=0")["VOTES"];
  EXPECT_EQ(first["voto1_duca"], 0) << "no late vote in a closed vote";
  EXPECT_EQ(query("get_votes&id=1")["VOTES"]["voto2_duca"], 1);
}

// Status answers held back 4.5 s, 4.5 s, 4.5 s, then none: the old ones arrive after the "OK" and
// must not reopen the vote (nor let this phone vote in it again).
TEST_F(BadNetworkProgramTest, AnOldStatusAnswerArrivingAfterTheOkDoesNotReopenTheVote) {
  setStatus("VOTING1");
  std::atomic<int> statusAnswers{0};
  std::thread closer;
  const auto run = runApp({"--camera", "denied", "--voter", "first", "--seed", "2", "--run-for", "16"},
                          [&](const std::string& line) {
    if (has(line, "modal VotingModal opened") && !closer.joinable()) {
      proxy.setAnswerDelay([&](const std::string& head) {
        if (!has(head, "get_value&key=STATUS")) return FlakyProxy::Delay(0);
        const int n = statusAnswers++;
        return n < 3 ? FlakyProxy::Delay(4500) : FlakyProxy::Delay(0);
      });
      closer = std::thread([&] {
        std::this_thread::sleep_for(2600ms);
        setStatus("OK");
      });
    }
    return false;
  }, 1);
  if (closer.joinable()) closer.join();
  ASSERT_EQ(run.exitCode, 0) << run.all();
  EXPECT_EQ(run.count("modal VotingModal opened"), 1u) << run.all();
  EXPECT_GE(run.count("modal VotingModal closed"), 1u) << run.all();
  const auto votes = query("get_votes&id=0")["VOTES"];
  EXPECT_LE(votes["voto1_duca"].get<int>(), 1) << votes.dump();
}

}  // namespace
}  // namespace zv
