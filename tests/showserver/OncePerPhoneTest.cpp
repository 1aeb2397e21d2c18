/*
 * Checks that one phone id adds at most one vote per group until a reset, first on the stores
 * directly and then through running servers over HTTP. The store tests run once per StoreKind,
 * turn the callback of apply into a blocking answer, and reopen the store on the same data to
 * imitate a restart. The HTTP tests send the id in a request header and judge by the JSON replies,
 * the counts and the server's log. The last test puts two servers on one Redis, so the rule has to
 * hold across processes as well as threads.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "showserver/JournalStore.h"
#include "showserver/MemoryStore.h"
#include "showserver/RedisConnection.h"
#include "showserver/RedisServer.h"
#include "showserver/RedisStore.h"

namespace zv::showserver {
namespace {

using nlohmann::json;
using namespace testing;
using Kind = ChangeResult::Kind;

const std::string kPhoneA = "0123456789abcdef0123456789abcdef";
const std::string kPhoneB = "fedcba9876543210fedcba9876543210";

// Blocks until the store answers. The promise is captured by reference, which holds because this
// frame stays until the value arrives. The callback has to run exactly once: with no call this
// waits forever, and a second set_value would throw.
Kind applyAndWait(Store& store, Change change) {
  std::promise<Kind> answered;
  store.apply(std::move(change), [&](const ChangeResult& result) { answered.set_value(result.kind); });
  return answered.get_future().get();
}

// An empty voter picks the form of Change::vote that carries neither group nor id, so the group
// argument is then ignored.
Kind vote(Store& store, std::string key, std::int32_t group, std::string voter) {
  return applyAndWait(store, voter.empty() ? Change::vote(std::move(key)) : Change::vote(std::move(key), group, voter));
}

// Every store, opened afresh on the same data for a restart (memory keeps nothing to reopen).
enum class StoreKind { Memory, Journal, Redis };

// Member order matters: redis_ is built from folder_, and destruction runs in reverse, so the
// store goes before the Redis server and the folder goes last. The Redis server is constructed for
// each kind, but only the Redis case insists that it is ready.
class OncePerVoter : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    if (GetParam() == StoreKind::Redis) {
      ASSERT_TRUE(redis_.ready());
    }
    store_ = open();
  }
  std::unique_ptr<Store> open() {
    switch (GetParam()) {
      case StoreKind::Memory: return std::make_unique<MemoryStore>();
      case StoreKind::Journal: return std::make_unique<JournalStore>(folder_.path() + "/journal");
      case StoreKind::Redis: return std::make_unique<RedisStore>(RedisAddress::parse(redis_.url()));
    }
    return nullptr;
  }
  // The old store is drained and destroyed before open() runs. Assigning the new store directly
  // would construct it while the old one still had the same data open. Memory returns early
  // because a new MemoryStore would be empty and the checks after a restart would fail.
  void restart() {
    if (GetParam() == StoreKind::Memory) return;
    store_->drain();
    store_.reset();
    store_ = open();
  }
  // The tests read the result by position: a0, b0, a1.
  std::vector<std::int64_t> counts() { return store_->counts(std::vector<std::string>{"a0", "b0", "a1"}); }

  TempFolder folder_;
  RedisServer redis_{folder_};
  std::unique_ptr<Store> store_;
};

TEST_P(OncePerVoter, EachVoterCountsOncePerGroupUntilReset) {
  struct Step {
    const std::string& voter;
    const char* key;
    std::int32_t group;
    Kind expected;
    const char* what;
  };
  const std::string none;
  // The order is part of the test, since each expected answer depends on the votes before it.
  const Step steps[] = {
      {kPhoneA, "a0", 0, Kind::Stored, "a phone's first vote"},
      {kPhoneA, "a0", 0, Kind::AlreadyCounted, "the same vote again (a retry)"},
      {kPhoneA, "b0", 0, Kind::AlreadyCounted, "the other option of the same group"},
      {kPhoneB, "b0", 0, Kind::Stored, "a second phone"},
      {kPhoneA, "a1", 1, Kind::Stored, "the first phone in another group"},
      {none, "a0", 0, Kind::Stored, "a vote without a phone id"},
      {none, "a0", 0, Kind::Stored, "and another: counted as always"},
  };
  for (const auto& step : steps) EXPECT_EQ(vote(*store_, step.key, step.group, step.voter), step.expected) << step.what;
  // a0 holds kPhoneA's vote plus the two without an id, 3 in all; b0 has kPhoneB's and a1 has
  // kPhoneA's.
  EXPECT_EQ(counts(), (std::vector<std::int64_t>{3, 1, 1}));
  // voted() gives distinct phones per group, so votes without an id raise the counts but not this:
  // two phones in group 0, one in group 1, none in group 2.
  EXPECT_EQ(store_->voted(3), (std::vector<std::int64_t>{2, 1, 0}));

  restart();
  EXPECT_EQ(vote(*store_, "b0", 0, kPhoneB), Kind::AlreadyCounted) << "after a restart";
  EXPECT_EQ(counts(), (std::vector<std::int64_t>{3, 1, 1}));
  EXPECT_EQ(store_->voted(3), (std::vector<std::int64_t>{2, 1, 0}));

  EXPECT_EQ(applyAndWait(*store_, Change::reset()), Kind::Stored);
  EXPECT_EQ(store_->voted(2), (std::vector<std::int64_t>{0, 0}));
  EXPECT_EQ(vote(*store_, "b0", 0, kPhoneA), Kind::Stored) << "a reset forgets who voted";
  restart();
  EXPECT_EQ(counts(), (std::vector<std::int64_t>{0, 1, 0}));
  EXPECT_EQ(store_->voted(2), (std::vector<std::int64_t>{1, 0}));
  // kPhoneB voted in group 0 before the reset, so a store that brought back the old voters on
  // reopening would answer AlreadyCounted here.
  EXPECT_EQ(vote(*store_, "a0", 0, kPhoneB), Kind::Stored) << "the reset's forgetting survives a restart";
}

// A burst of one phone's repeats, from many threads at once: one counts, the others are answered.
TEST_P(OncePerVoter, AThousandConcurrentRepeatsAddOne) {
  std::atomic<int> stored{0}, repeats{0}, other{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread takes every eighth number, 125 apiece. Stepping by 8 keeps the parity of t, so
      // odd threads send only a0 and even threads only b0, and the two options of one group
      // compete.
      for (int i = t; i < 1000; i += 8) {
        store_->apply(Change::vote(i % 2 ? "a0" : "b0", 0, kPhoneA), [&](const ChangeResult& result) {
          (result.kind == Kind::Stored ? stored : result.kind == Kind::AlreadyCounted ? repeats : other)++;
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Joining shows only that the apply calls returned. The drain comes before the counters are read
  // because answers may still be on their way.
  store_->drain();
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(repeats, 999);
  EXPECT_EQ(other, 0);
  auto both = counts();
  // Which option wins depends on timing, so only the sum is fixed.
  EXPECT_EQ(both[0] + both[1], 1);
  EXPECT_EQ(store_->voted(1), std::vector<std::int64_t>{1});
}

// The generator ends each test name with the store's name instead of an index, so a failure tells
// which store broke.
INSTANTIATE_TEST_SUITE_P(EveryStore, OncePerVoter, ::testing::Values(StoreKind::Memory, StoreKind::Journal, StoreKind::Redis),
                         [](const ::testing::TestParamInfo<StoreKind>& store) {
                           switch (store.param) {
                             case StoreKind::Memory: return std::string("Memory");
                             case StoreKind::Journal: return std::string("Journal");
                             case StoreKind::Redis: return std::string("Redis");
                           }
                           return std::string("Unknown");
                         });

// The real program, over HTTP: what the app sends and what the server makes of the header.
class PhoneHeader : public ::testing::Test {
 protected:
  static std::vector<std::string> phone(const std::string& id) { return {"X-Zevarinte-Phone: " + id}; }
  // Looks only at the body, not the status code; a body that is not JSON makes parse throw and
  // fails the test.
  json ask(const ServerProcess& server, const std::string& query, const std::vector<std::string>& headers = {}) {
    return json::parse(client_.get(server.url() + "?" + query, headers).body);
  }
  std::string log(const std::string& name) {
    std::ifstream file(folder_.path() + "/" + name);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  TempFolder folder_;
  HttpClient client_;
};

TEST_F(PhoneHeader, AnIdOfAnyOtherShapeIsNoIdAndIsNeverLoggedWhole) {
  ServerProcess server({"--memory"}, folder_.path() + "/s.log");
  const json counted{{"STATUS", "OK"}};
  const json repeat{{"STATUS", "OK"}, {"ALREADY_COUNTED", "YES"}};
  EXPECT_EQ(ask(server, "increment_data&key=voto1_duca", phone(kPhoneA)), counted);
  EXPECT_EQ(ask(server, "increment_data&key=voto1_rigoletto", phone(kPhoneA)), repeat);
  // The fifth entry is a space and 31 digits: 32 characters if the space is kept, one digit short
  // if it is trimmed, so it is no id either way.
  const std::string notIds[] = {
      "0123456789ABCDEF0123456789ABCDEF",   // upper case
      "0123456789abcdef0123456789abcde",    // 31 digits
      "0123456789abcdef0123456789abcdef0",  // 33
      "0123456789abcdef0123456789abcdeg",   // not hexadecimal
      " 0123456789abcdef0123456789abcde",
      "",
  };
  for (const auto& notId : notIds) {
    EXPECT_EQ(ask(server, "increment_data&key=voto1_duca", phone(notId)), counted) << "'" << notId << "' counts as none";
  }
  // One vote from kPhoneA plus the six with unusable ids, none of which is taken for a repeat of
  // another. The repeat left voto1_rigoletto at 0.
  EXPECT_EQ(ask(server, "get_votes&id=0")["VOTES"], json({{"voto1_duca", 1 + 6}, {"voto1_rigoletto", 0}}));
  // The server is stopped and waited for first, so that the log is complete when it is read.
  server.process().signal(SIGTERM);
  server.process().wait();
  const std::string text = log("s.log");
  // Proves the refusals were logged at all; without it the two absence checks below could pass on
  // an empty log.
  EXPECT_NE(text.find("phone id that is not"), std::string::npos) << text;
  EXPECT_EQ(text.find(kPhoneA), std::string::npos);
  EXPECT_EQ(text.find("0123456789abcdef"), std::string::npos);
}

TEST_F(PhoneHeader, VotesNeedPhoneRefusesAVoteWithoutAnIdAndChangesNothing) {
  ServerProcess server({"--memory", "--votes-need-phone"}, folder_.path() + "/s.log");
  // One request has no header and the other a malformed id; both must be refused alike.
  for (const auto& headers : {std::vector<std::string>{}, phone("not-an-id")}) {
    auto reply = client_.get(server.url() + "?increment_data&key=voto1_duca", headers);
    EXPECT_EQ(reply.code, 400);
    EXPECT_EQ(json::parse(reply.body)["STATUS"], "ERROR");
  }
  EXPECT_EQ(ask(server, "inv_result")["VOTES"]["voto1_duca"], 0);
  EXPECT_EQ(ask(server, "increment_data&key=voto1_duca", phone(kPhoneB))["STATUS"], "OK");
  EXPECT_EQ(ask(server, "get_votes&id=0")["VOTES"]["voto1_duca"], 1);
}

// Sends a vote on a connection of its own and hangs up before the answer, as a phone whose
// network dropped: the server may have counted it, so the phone sends it again.
void voteAndHangUp(const std::string& url, const std::string& id) {
  const auto port = std::stoi(url.substr(url.rfind(':') + 1));
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request = "GET /server/index.php?increment_data&key=voto1_duca HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "X-Zevarinte-Phone: " + id + "\r\n\r\n";
  ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  close(fd);
}

TEST_F(PhoneHeader, ARetryAfterADroppedAnswerCountsOnce) {
  ServerProcess server({"--data", folder_.path() + "/data"}, folder_.path() + "/s.log");
  voteAndHangUp(server.url(), kPhoneA);
  json answer;
  // Waits for the abandoned vote to be counted, sleeping at most 100 times 10 ms. Retrying sooner
  // could let the retry be the counted vote, and its answer would then lack ALREADY_COUNTED.
  for (int i = 0; i < 100 && ask(server, "get_votes&id=0")["VOTES"]["voto1_duca"] == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  answer = ask(server, "increment_data&key=voto1_duca", phone(kPhoneA));
  EXPECT_EQ(answer, json({{"STATUS", "OK"}, {"ALREADY_COUNTED", "YES"}}));
  EXPECT_EQ(ask(server, "get_votes&id=0")["VOTES"]["voto1_duca"], 1);
}

// Two servers on one Redis, the same phone's vote sent to both at once, many times over.
TEST(PhoneOnSharedRedis, ConcurrentRepeatsThroughTwoServersCountOnce) {
  TempFolder folder;
  RedisServer redis(folder);
  ASSERT_TRUE(redis.ready());
  ServerProcess a({"--redis", redis.url()}, folder.path() + "/a.log");
  ServerProcess b({"--redis", redis.url()}, folder.path() + "/b.log");
  std::atomic<int> ok{0}, counted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      HttpClient own;
      for (int i = 0; i < 125; ++i) {
        // Odd threads use server a and even ones b, so each server gets 500 of the 1000 requests
        // for the same phone.
        auto body = json::parse(own.get((t % 2 ? a : b).url() + "?increment_data&key=voto2_duca",
                                        {"X-Zevarinte-Phone: " + kPhoneA}).body);
        if (body["STATUS"] == "OK") ++ok;
        if (body["STATUS"] == "OK" && !body.contains("ALREADY_COUNTED")) ++counted;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ok, 1000);
  EXPECT_EQ(counted, 1);
  HttpClient client;
  EXPECT_EQ(json::parse(client.get(a.url() + "?get_votes&id=1").body)["VOTES"]["voto2_duca"], 1);
  // Presence is asked of b while the votes were read from a, so both servers must reflect the one
  // shared vote. voto2_duca belongs to group 1.
  auto presence = json::parse(client.get(b.url() + "?get_presence").body);
  EXPECT_EQ(presence["VOTED"], json({{"0", 0}, {"1", 1}, {"2", 0}, {"3", 0}}));
}

}  // namespace
}  // namespace zv::showserver
