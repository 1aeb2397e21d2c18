#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <csignal>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "showserver/RedisConnection.h"
#include "showserver/RedisServer.h"
#include "showserver/RedisStore.h"

namespace zv::showserver {
namespace {

using nlohmann::json;
using namespace testing;

class SharedRedis : public ::testing::Test {
 protected:
  json ask(const ServerProcess& server, const std::string& query) {
    return json::parse(client_.get(server.url() + "?" + query).body);
  }
  // Servers follow Redis through its change channel: another server's change shows within 100 ms.
  bool showsWithin100ms(const ServerProcess& server, const std::string& query, const json& expected) {
    return showsWithin(server, query, expected, std::chrono::milliseconds(100));
  }
  bool showsWithin(const ServerProcess& server, const std::string& query, const json& expected,
                   std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      if (ask(server, query) == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return ask(server, query) == expected;
  }

  // Puts the clues first..last into Redis's collected set directly, as another server would have.
  void collectBehindTheServersBacks(int first, int last) {
    RedisConnection admin(RedisAddress::parse(redis_.url()));
    std::vector<std::string> clues;
    for (int clue = first; clue <= last; ++clue) clues.push_back(std::to_string(clue));
    std::vector<std::string_view> add{"SADD", "zevarinte:clue-set"}, push{"RPUSH", "zevarinte:clues"};
    add.insert(add.end(), clues.begin(), clues.end());
    push.insert(push.end(), clues.begin(), clues.end());
    admin.command(add);
    admin.command(push);
  }

  TempFolder folder_;
  RedisServer redis_{folder_};
  HttpClient client_;
};

TEST_F(SharedRedis, TwoServersOnDifferentPortsAnswerAsOne) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess a({"--redis", redis_.url()}, folder_.path() + "/a.log");
  ServerProcess b({"--redis", redis_.url()}, folder_.path() + "/b.log");
  ASSERT_NE(a.url(), b.url());
  EXPECT_EQ(ask(b, "get_value&key=STATUS")["VALUE"], "NOT_STARTED");
  EXPECT_EQ(ask(a, "send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  EXPECT_EQ(ask(a, "get_value&key=STATUS")["VALUE"], "INVESTIGATION1") << "a server reads its own change at once";
  EXPECT_TRUE(showsWithin100ms(b, "get_value&key=STATUS", {{"STATUS", "OK"}, {"VALUE", "INVESTIGATION1"}}));
  for (auto [server, clue] : {std::pair{&a, "12"}, {&b, "5"}, {&a, "12"}, {&b, "40"}}) {
    EXPECT_EQ(ask(*server, std::string("add_to_set&value=") + clue)["STATUS"], "OK");
  }
  EXPECT_EQ(ask(b, "set_wait_yes")["STATUS"], "OK");
  EXPECT_TRUE(showsWithin100ms(a, "get_value_hash&key=ITEMS_COLLECTED",
                               {{"STATUS", "OK"}, {"ITEMS", {12, 5, 40}}, {"WAIT", "YES"}}));

  // Votes sent to both, from several threads, are counted together.
  std::atomic<int> ok{0};
  std::vector<std::thread> voters;
  for (int t = 0; t < 8; ++t) {
    voters.emplace_back([&, t] {
      HttpClient own;
      const std::string url = (t % 2 ? a : b).url() + "?increment_data&key=" + (t < 4 ? "voto1_duca" : "voto1_rigoletto");
      for (int i = 0; i < 250; ++i) {
        if (json::parse(own.get(url).body)["STATUS"] == "OK") ++ok;
      }
    });
  }
  for (auto& voter : voters) voter.join();
  EXPECT_EQ(ok, 2000);
  json both{{"STATUS", "OK"}, {"VOTES", {{"voto1_duca", 1000}, {"voto1_rigoletto", 1000}}}};
  EXPECT_TRUE(showsWithin100ms(a, "get_votes&id=0", both));
  EXPECT_TRUE(showsWithin100ms(b, "get_votes&id=0", both));

  EXPECT_EQ(ask(b, "set_all_items")["STATUS"], "OK");
  EXPECT_EQ(ask(b, "get_value_hash&key=ITEMS_COLLECTED")["ITEMS"].size(), 44u);
  EXPECT_EQ(ask(a, "reset"), json({{"STATUS", "OK"}, {"VALUE", "NOT_STARTED"}}));
  EXPECT_TRUE(showsWithin100ms(b, "get_value_hash&key=ITEMS_COLLECTED", {{"STATUS", "OK"}, {"ITEMS", json::array()}, {"WAIT", "NO"}}));
  EXPECT_TRUE(showsWithin100ms(b, "get_votes&id=0", {{"STATUS", "OK"}, {"VOTES", {{"voto1_duca", 0}, {"voto1_rigoletto", 0}}}}));
}

TEST_F(SharedRedis, TwentyThreadsThroughBothServersCountExactly) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess a({"--redis", redis_.url()}, folder_.path() + "/a.log");
  ServerProcess b({"--redis", redis_.url()}, folder_.path() + "/b.log");
  std::atomic<int> ok{0};
  std::vector<std::thread> voters;
  for (int t = 0; t < 20; ++t) {
    voters.emplace_back([&, t] {
      HttpClient own;
      for (int i = 0; i < 100; ++i) {
        const auto& server = (t + i) % 2 ? a : b;
        std::string vote = server.url() + "?increment_data&key=" + (i % 4 ? "voto1_duca" : "voto1_rigoletto");
        std::string clue = server.url() + "?add_to_set&value=" + std::to_string(1 + (t * 100 + i) % 17);
        if (json::parse(own.get(vote).body)["STATUS"] == "OK") ++ok;
        if (i % 10 == 0) own.get(clue);
      }
    });
  }
  for (auto& voter : voters) voter.join();
  EXPECT_EQ(ok, 2000);
  json counts{{"STATUS", "OK"}, {"VOTES", {{"voto1_duca", 1500}, {"voto1_rigoletto", 500}}}};
  EXPECT_TRUE(showsWithin100ms(a, "get_votes&id=0", counts));
  EXPECT_TRUE(showsWithin100ms(b, "get_votes&id=0", counts));
  auto items = ask(a, "get_value_hash&key=ITEMS_COLLECTED")["ITEMS"];
  EXPECT_EQ(items.size(), 17u);
  EXPECT_TRUE(showsWithin100ms(b, "get_value_hash&key=ITEMS_COLLECTED", {{"STATUS", "OK"}, {"ITEMS", items}, {"WAIT", "NO"}}))
      << "both servers hold the clues in the same order";
}

TEST_F(SharedRedis, ReadsGoOnWhileRedisIsDownAndWritesResumeAfter) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess server({"--redis", redis_.url()}, folder_.path() + "/s.log");
  ASSERT_EQ(ask(server, "send_data&key=STATUS&value=VOTING1")["STATUS"], "OK");
  ASSERT_EQ(ask(server, "increment_data&key=voto1_duca")["STATUS"], "OK");

  redis_.stop();
  EXPECT_EQ(ask(server, "get_value&key=STATUS"), json({{"STATUS", "OK"}, {"VALUE", "VOTING1"}}));
  EXPECT_EQ(ask(server, "get_votes&id=0")["VOTES"]["voto1_duca"], 1);
  auto refused = client_.get(server.url() + "?increment_data&key=voto1_duca");
  EXPECT_EQ(json::parse(refused.body)["STATUS"], "ERROR");
  EXPECT_EQ(refused.code, 503);
  EXPECT_EQ(ask(server, "send_data&key=STATUS&value=OK")["STATUS"], "ERROR");
  EXPECT_EQ(ask(server, "get_value&key=STATUS")["VALUE"], "VOTING1") << "a refused change changes nothing";

  // Redis comes back empty (it keeps nothing on disk here): the server reconnects by itself.
  ASSERT_TRUE(redis_.start());
  json answer;
  for (int i = 0; i < 100 && answer["STATUS"] != "OK"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    answer = ask(server, "increment_data&key=voto1_rigoletto");
  }
  EXPECT_EQ(answer["STATUS"], "OK");
  // The change feed reconnects on its own rhythm, a few times a second.
  EXPECT_TRUE(showsWithin(server, "get_votes&id=0", {{"STATUS", "OK"}, {"VOTES", {{"voto1_duca", 0}, {"voto1_rigoletto", 1}}}},
                          std::chrono::seconds(2)))
      << "the copy follows what Redis holds now";
}

TEST_F(SharedRedis, AChangeWhoseMessageWasLostIsPickedUpByThePeriodicCheck) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess server({"--redis", redis_.url()}, folder_.path() + "/s.log");
  ASSERT_EQ(ask(server, "send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  {
    // Changed behind the servers' backs: the sequence moves, no message is published.
    RedisConnection admin(RedisAddress::parse(redis_.url()));
    admin.command({"SET", "zevarinte:status", "INVESTIGATION2"});
    admin.command({"INCR", "zevarinte:sequence"});
  }
  json answer;
  for (int i = 0; i < 60 && answer["VALUE"] != "INVESTIGATION2"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    answer = ask(server, "get_value&key=STATUS");
  }
  EXPECT_EQ(answer["VALUE"], "INVESTIGATION2");
}

// The next message's number shows the gap: the copy reloads, rather than taking that change on
// top and counting itself up to date without the lost one.
TEST_F(SharedRedis, AGapInTheChangeNumbersReloadsTheCopy) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess server({"--redis", redis_.url()}, folder_.path() + "/s.log");
  ASSERT_EQ(ask(server, "send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  {
    RedisConnection admin(RedisAddress::parse(redis_.url()));
    admin.command({"SET", "zevarinte:status", "INVESTIGATION2"});
    admin.command({"INCR", "zevarinte:sequence"});
  }
  ASSERT_EQ(ask(server, "increment_data&key=voto1_duca")["STATUS"], "OK");
  EXPECT_TRUE(showsWithin(server, "get_value&key=STATUS", {{"STATUS", "OK"}, {"VALUE", "INVESTIGATION2"}},
                          std::chrono::milliseconds(2500)));
  EXPECT_EQ(ask(server, "get_votes&id=0")["VOTES"]["voto1_duca"], 1);
}

// Redis flushed under a running server numbers its changes from 1 again. The copy, at a higher
// number, must not take the new numbering's later changes on top of the old state.
TEST_F(SharedRedis, AfterRedisIsFlushedTheCopyFollowsTheNewState) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess server({"--redis", redis_.url()}, folder_.path() + "/s.log");
  for (const char* query : {"add_to_set&value=1", "add_to_set&value=2", "add_to_set&value=3",
                            "send_data&key=STATUS&value=VOTING1", "set_wait_yes"}) {
    ASSERT_EQ(ask(server, query)["STATUS"], "OK") << query;
  }
  RedisConnection(RedisAddress::parse(redis_.url())).command({"FLUSHALL"});
  for (int i = 0; i < 6; ++i) ASSERT_EQ(ask(server, "increment_data&key=voto1_duca")["STATUS"], "OK");
  ASSERT_EQ(ask(server, "send_data&key=STATUS&value=INVESTIGATION2")["STATUS"], "OK");

  // Past the periodic check, whatever its phase.
  EXPECT_TRUE(showsWithin(server, "get_votes&id=0", {{"STATUS", "OK"}, {"VOTES", {{"voto1_duca", 6}, {"voto1_rigoletto", 0}}}},
                          std::chrono::milliseconds(2500)));
  EXPECT_EQ(ask(server, "get_value_hash&key=ITEMS_COLLECTED"), json({{"STATUS", "OK"}, {"ITEMS", json::array()}, {"WAIT", "NO"}}));
  EXPECT_EQ(ask(server, "get_value&key=STATUS")["VALUE"], "INVESTIGATION2");
}

// A store closed with changes still waiting for its copy answers each of them: Redis has them.
TEST_F(SharedRedis, AStoreClosedWithAnswersPendingStillGivesEachOne) {
  ASSERT_TRUE(redis_.ready());
  std::atomic<int> answered{0};
  std::atomic<int> ok{0};
  {
    RedisStore store(RedisAddress::parse(redis_.url()));
    // Its change feed cut, the copy falls behind, so the answers wait for it.
    RedisConnection admin(RedisAddress::parse(redis_.url()));
    for (int i = 0; i < 200 && admin.command({"PUBSUB", "NUMSUB", "zevarinte:changes"})->element[1]->integer == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    admin.command({"CLIENT", "KILL", "TYPE", "pubsub"});
    for (int i = 0; i < 500; ++i) {
      store.apply(Change::vote("voto1_duca"), [&](const ChangeResult& result) {
        ++answered;
        if (result.kind == ChangeResult::Kind::Stored) ++ok;
      });
    }
  }
  EXPECT_EQ(answered, 500);
  auto counted = RedisConnection(RedisAddress::parse(redis_.url())).command({"HGET", "zevarinte:votes", "voto1_duca"});
  EXPECT_EQ(std::to_string(ok.load()), std::string(counted->str, counted->len));
}

// A change after a quiet spell goes to Redis at once; the changes that follow within the spacing
// wait for it to pass and then go together, each still answered and counted.
TEST_F(SharedRedis, WritesGoAtMostOncePerSpacing) {
  ASSERT_TRUE(redis_.ready());
  using Clock = std::chrono::steady_clock;
  const auto spacing = std::chrono::milliseconds(500);
  RedisStore store(RedisAddress::parse(redis_.url()), spacing);
  std::mutex mutex;
  std::vector<Clock::time_point> answers;
  std::condition_variable answeredAll;
  auto vote = [&] {
    store.apply(Change::vote("voto1_duca"), [&](const ChangeResult& result) {
      EXPECT_EQ(result.kind, ChangeResult::Kind::Stored);
      std::lock_guard lock(mutex);
      answers.push_back(Clock::now());
      answeredAll.notify_all();
    });
  };
  auto waitFor = [&](std::size_t count) {
    std::unique_lock lock(mutex);
    return answeredAll.wait_for(lock, std::chrono::seconds(5), [&] { return answers.size() >= count; });
  };

  auto start = Clock::now();
  vote();
  ASSERT_TRUE(waitFor(1));
  for (int i = 0; i < 5; ++i) vote();
  ASSERT_TRUE(waitFor(6));

  std::lock_guard lock(mutex);
  EXPECT_LT(answers[0] - start, spacing) << "the first change waited for nothing";
  for (std::size_t i = 1; i < answers.size(); ++i) EXPECT_GE(answers[i] - start, spacing) << "answer " << i;
  EXPECT_EQ(store.counts(std::vector<std::string>{"voto1_duca"}), std::vector<std::int64_t>{6});
}

// The bound is checked inside Redis, so two servers taking adds at once still stop exactly at it.
TEST_F(SharedRedis, CollectedSetBoundHoldsAcrossTwoServers) {
  ASSERT_TRUE(redis_.ready());
  collectBehindTheServersBacks(1, 999);
  // Started after the set was filled behind their backs, so each loads it whole.
  ServerProcess a({"--redis", redis_.url(), "--clues", "1-2000"}, folder_.path() + "/a.log");
  ServerProcess b({"--redis", redis_.url(), "--clues", "1-2000"}, folder_.path() + "/b.log");
  std::atomic<int> ok{0}, full{0};
  std::vector<std::thread> phones;
  for (int t = 0; t < 8; ++t) {
    phones.emplace_back([&, t] {
      HttpClient own;
      for (int i = 0; i < 50; ++i) {
        auto reply = own.get((t % 2 ? a : b).url() + "?add_to_set&value=" + std::to_string(1000 + t * 50 + i));
        if (reply.code == 200) ++ok;
        if (reply.code == 409) ++full;
      }
    });
  }
  for (auto& phone : phones) phone.join();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(full, 399);
  HttpClient client;
  EXPECT_EQ(json::parse(client.get(a.url() + "?get_value_hash&key=ITEMS_COLLECTED").body)["ITEMS"].size(), 1000u);
  EXPECT_EQ(json::parse(client.get(b.url() + "?add_to_set&value=7").body)["STATUS"], "OK") << "already there";
}

// Adding every clue to a set one short of its bound adds what fits, in Redis as in the copy,
// rather than being refused half done.
TEST_F(SharedRedis, AddingEveryClueNearTheBoundAddsWhatFits) {
  ASSERT_TRUE(redis_.ready());
  RedisConnection admin(RedisAddress::parse(redis_.url()));
  collectBehindTheServersBacks(1001, 1999);
  ServerProcess server({"--redis", redis_.url(), "--clues", "1-2000"}, folder_.path() + "/s.log");
  ASSERT_EQ(ask(server, "set_all_items")["STATUS"], "OK");
  auto items = ask(server, "get_value_hash&key=ITEMS_COLLECTED")["ITEMS"];
  ASSERT_EQ(items.size(), kMaxClues);
  EXPECT_EQ(items.front(), 1001);
  EXPECT_EQ(items.back(), 1) << "the one clue that fitted, the lowest";
  EXPECT_EQ(admin.command({"LLEN", "zevarinte:clues"})->integer, static_cast<long long>(kMaxClues));
  EXPECT_EQ(admin.command({"SCARD", "zevarinte:clue-set"})->integer, static_cast<long long>(kMaxClues));
}

// Redis flushed while no server writes: the periodic check finds Redis behind the copy and the
// copy follows it, instead of showing the old show for good.
TEST_F(SharedRedis, AFlushWithNoWritesAfterIsFollowedByThePeriodicCheck) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess server({"--redis", redis_.url()}, folder_.path() + "/s.log");
  for (const char* query : {"add_to_set&value=4", "send_data&key=STATUS&value=VOTING2", "increment_data&key=voto1_duca"}) {
    ASSERT_EQ(ask(server, query)["STATUS"], "OK") << query;
  }
  RedisConnection(RedisAddress::parse(redis_.url())).command({"FLUSHALL"});
  // Past the periodic check, whatever its phase.
  EXPECT_TRUE(showsWithin(server, "get_value&key=STATUS", {{"STATUS", "OK"}, {"VALUE", "NOT_STARTED"}},
                          std::chrono::milliseconds(2500)));
  auto all = ask(server, "inv_result");
  EXPECT_EQ(all["ITEMS"], json::array());
  EXPECT_EQ(all["VOTES"]["voto1_duca"], 0);
}

// Redis's script cache emptied under a running server (SCRIPT FLUSH): the writer loads its
// scripts again rather than refusing every change from then on.
TEST_F(SharedRedis, WritesGoOnAfterRedisForgetsItsScripts) {
  ASSERT_TRUE(redis_.ready());
  RedisStore store(RedisAddress::parse(redis_.url()));
  auto vote = [&] {
    std::promise<ChangeResult> answered;
    store.apply(Change::vote("voto1_duca"), [&](const ChangeResult& result) { answered.set_value(result); });
    return answered.get_future().get().kind;
  };
  ASSERT_EQ(vote(), ChangeResult::Kind::Stored);
  RedisConnection(RedisAddress::parse(redis_.url())).command({"SCRIPT", "FLUSH"});
  int stored = 1;
  for (int i = 0; i < 5; ++i) stored += vote() == ChangeResult::Kind::Stored;
  EXPECT_GE(stored, 5) << "at most the first change after the flush is refused";
  auto counted = RedisConnection(RedisAddress::parse(redis_.url())).command({"HGET", "zevarinte:votes", "voto1_duca"});
  EXPECT_EQ(std::string(counted->str, counted->len), std::to_string(stored));
}

TEST_F(SharedRedis, RedisGoneGivesErrorsThenRecovers) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess server({"--redis", redis_.url()}, folder_.path() + "/s.log");
  HttpClient& client = client_;
  EXPECT_EQ(json::parse(client.get(server.url() + "?increment_data&key=voto1_duca").body)["STATUS"], "OK");
  {
    RedisConnection admin(RedisAddress::parse(redis_.url()));
    admin.command({"CLIENT", "KILL", "TYPE", "normal"});
  }
  // The pooled connection was cut; the server opens a new one and nothing is counted twice.
  int ok = 0;
  for (int i = 0; i < 3; ++i) {
    auto body = json::parse(client.get(server.url() + "?increment_data&key=voto1_duca").body);
    if (body["STATUS"] == "OK") ++ok;
  }
  auto votes = json::parse(client.get(server.url() + "?get_votes&id=0").body);
  ASSERT_EQ(votes["STATUS"], "OK");
  EXPECT_EQ(votes["VOTES"]["voto1_duca"], 1 + ok);
}

}  // namespace
}  // namespace zv::showserver
