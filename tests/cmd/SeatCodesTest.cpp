// zevarinte seat-codes makes the QR codes; the real decoder reads them; the real server with
// --seats-secret counts one vote per seat with them and refuses any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/camera/PictureFile.h"
#include "platform/qr/QrDecoder.h"
#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "support/ProgramRun.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using showserver::testing::HttpClient;
using showserver::testing::ServerProcess;
using showserver::testing::TempFolder;
using nlohmann::json;

// An unreadable picture and a picture without a code both come back as an empty string, but only
// the first is recorded as a failure here. It has to be EXPECT followed by a return, because
// gtest's ASSERT macros do not compile in a function that returns a value.
std::string decode(const fs::path& picture) {
  std::string error;
  auto frame = readPictureFile(picture, error);
  EXPECT_TRUE(frame) << picture << ": " << error;
  if (!frame) return "";
  return QrDecoder().decode(*frame).value_or("");
}

TEST(SeatCodes, OneCodePerSeatAndTheServerCountsOneVotePerSeat) {
  TempFolder folder;
  const fs::path dir(folder.path());
  // Three seats come out of these five lines: the # line and the empty line name none, and the
  // spaces around B-7 must be trimmed, or its picture would not be found under B-7.png below.
  std::ofstream(dir / "seats.txt") << "# stalls\nA1\nA2\n\n  B-7  \n";
  std::ofstream(dir / "secret") << "a secret for tonight's show, long enough\n";
  auto run = test::runProgram(ZEVARINTE_BIN,
                              {"seat-codes", "--seats", (dir / "seats.txt").string(), "--secret", (dir / "secret").string(),
                               "--out", (dir / "codes").string()},
                              (dir / "stderr.txt").string());
  // ASSERT, since without the pictures the rest of the test has nothing to read.
  ASSERT_EQ(run.exitCode, 0) << run.all();
  EXPECT_TRUE(run.has("3 seat codes written to " + (dir / "codes").string())) << run.all();
  const std::string a1 = decode(dir / "codes" / "A1.png"), b7 = decode(dir / "codes" / "B-7.png");
  // rfind with position 0 can match only at the start, so it returns 0 exactly when the text
  // begins with that prefix.
  EXPECT_EQ(a1.rfind("ZVSEAT:A1:", 0), 0u) << a1;
  EXPECT_EQ(b7.rfind("ZVSEAT:B-7:", 0), 0u) << b7;
  EXPECT_TRUE(fs::exists(dir / "codes" / "A2.png"));

  // The server is given the same secret file the codes were made with; nothing tells it the list
  // of seats.
  ServerProcess server({"--memory", "--seats-secret", (dir / "secret").string()}, (dir / "server.log").string());
  HttpClient http;
  // Gives back the HTTP status with the parsed body. json::parse throws on anything that is not
  // JSON, so even a 403 has to carry a JSON body for the test to go on.
  auto vote = [&](const std::string& key, std::vector<std::string> headers) {
    auto reply = http.get(server.url() + "?increment_data&key=" + key, headers);
    return std::pair{reply.code, json::parse(reply.body)};
  };
  const std::string phone1 = "X-Zevarinte-Phone: 11111111111111111111111111111111";
  const std::string phone2 = "X-Zevarinte-Phone: 22222222222222222222222222222222";
  EXPECT_EQ(vote("voto1_duca", {phone1, "X-Zevarinte-Seat: " + a1}).second, json({{"STATUS", "OK"}}));
  // The seat decides, not the phone or the choice: A1 has already voted for the Duca, so this vote
  // for Rigoletto is answered OK with ALREADY_COUNTED and adds nothing to the totals checked
  // below.
  EXPECT_EQ(vote("voto1_rigoletto", {phone2, "X-Zevarinte-Seat: " + a1}).second,
            json({{"STATUS", "OK"}, {"ALREADY_COUNTED", "YES"}}))
      << "another phone on the same seat";
  EXPECT_EQ(vote("voto1_rigoletto", {phone1, "X-Zevarinte-Seat: " + b7}).second, json({{"STATUS", "OK"}}))
      << "the same phone with another seat's code: that seat's vote";
  std::string forged = a1;
  // The replacement differs from the last character whatever it was: an 'a' becomes 'b', anything
  // else becomes 'a'. Prefix and seat name stay right, so only the part after them can give the
  // code away.
  forged.back() = forged.back() == 'a' ? 'b' : 'a';
  // Three ways to be refused: a phone with no seat code at all, A1's code with one character
  // changed, and a made-up code of the usual shape for seat C9.
  for (const auto& headers : std::vector<std::vector<std::string>>{{phone2}, {phone2, "X-Zevarinte-Seat: " + forged},
                                                                    {"X-Zevarinte-Seat: ZVSEAT:C9:0123456789abcdef0123456789abcdef"}}) {
    auto [code, body] = vote("voto1_duca", headers);
    EXPECT_EQ(code, 403);
    EXPECT_EQ(body["STATUS"], "ERROR");
  }
  // Six requests leave two votes: A1's for the Duca and B-7's for Rigoletto. The repeat on A1 and
  // the three refusals must not show here.
  EXPECT_EQ(json::parse(http.get(server.url() + "?get_votes&id=0").body)["VOTES"],
            json({{"voto1_duca", 1}, {"voto1_rigoletto", 1}}));

  // Without the option a seat code means nothing: the phone's own vote counts.
  ServerProcess plain({"--memory"}, (dir / "plain.log").string());
  EXPECT_EQ(json::parse(http.get(plain.url() + "?increment_data&key=voto1_duca", {"X-Zevarinte-Seat: " + forged}).body)["STATUS"], "OK");
}

TEST(SeatCodes, ABadSeatsFileOrSecretIsRefusedWithTheReason) {
  TempFolder folder;
  const fs::path dir(folder.path());
  std::ofstream(dir / "secret") << "a secret for tonight's show, long enough\n";
  std::ofstream(dir / "short") << "tiny\n";
  std::ofstream(dir / "bad.txt") << "A1\nRow 3 seat 4\n";
  std::ofstream(dir / "twice.txt") << "A1\nA1\n";
  std::ofstream(dir / "good.txt") << "A1\n";
  // The reason is looked for anywhere in the error output. Exit code 1 stands for files whose
  // content is refused, 2 for a command line that lacks an option.
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string reason;
  };
  const std::string out = (dir / "out").string();
  const Case cases[] = {
      {{"--seats", (dir / "bad.txt").string(), "--secret", (dir / "secret").string(), "--out", out}, 1, "bad.txt:2: 'Row 3 seat 4' is no seat name"},
      {{"--seats", (dir / "twice.txt").string(), "--secret", (dir / "secret").string(), "--out", out}, 1, "given twice"},
      {{"--seats", (dir / "good.txt").string(), "--secret", (dir / "short").string(), "--out", out}, 1, "fewer than 16 bytes"},
      {{"--seats", (dir / "good.txt").string(), "--out", out}, 2, "are all needed"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"seat-codes"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = test::runProgram(ZEVARINTE_BIN, args, (dir / "stderr.txt").string());
    EXPECT_EQ(run.exitCode, c.exit) << c.reason;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
  }
  // All four runs share this folder, and each seats file starts with a good A1. A program that
  // wrote pictures while still reading the seats would leave A1.png behind.
  EXPECT_FALSE(fs::exists(dir / "out" / "A1.png")) << "nothing written for a refused run";
}

}  // namespace
}  // namespace zv
