#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "showserver/RedisConnection.h"

namespace zv::showserver {
namespace {

using nlohmann::json;
using namespace testing;

// A redis-server of the test's own, on a free loopback port, keeping nothing on disk.
class RedisServer {
 public:
  explicit RedisServer(const TempFolder& folder) {
    for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
      port_ = freePort();
      process_ = std::make_unique<ChildProcess>(
          "/usr/bin/redis-server",
          std::vector<std::string>{"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "", "--appendonly",
                                   "no", "--dir", folder.path(), "--protected-mode", "yes"},
          folder.path() + "/redis.log");
      ready_ = waitUntilUp();
    }
  }
  bool ready() const { return ready_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

 private:
  bool waitUntilUp() {
    for (int i = 0; i < 200; ++i) {
      try {
        RedisConnection connection(RedisAddress::parse(url()));
        connection.command({"PING"});
        return true;
      } catch (const std::exception&) {
        if (process_->wait(std::chrono::milliseconds(25))) return false;  // exited: port taken
      }
    }
    return false;
  }

  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
  bool ready_ = false;
};

class SharedRedis : public ::testing::Test {
 protected:
  TempFolder folder_;
  RedisServer redis_{folder_};
};

TEST_F(SharedRedis, TwoServersOnDifferentPortsAnswerAsOne) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess a({"--redis", redis_.url()}, folder_.path() + "/a.log");
  ServerProcess b({"--redis", redis_.url()}, folder_.path() + "/b.log");
  ASSERT_NE(a.url(), b.url());
  HttpClient client;
  auto ask = [&](const ServerProcess& server, const std::string& query) {
    return json::parse(client.get(server.url() + "?" + query).body);
  };
  EXPECT_EQ(ask(b, "get_value&key=STATUS")["VALUE"], "NOT_STARTED");
  EXPECT_EQ(ask(a, "send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  EXPECT_EQ(ask(b, "get_value&key=STATUS")["VALUE"], "INVESTIGATION1");
  for (auto [server, clue] : {std::pair{&a, "12"}, {&b, "5"}, {&a, "12"}, {&b, "40"}}) {
    EXPECT_EQ(ask(*server, std::string("add_to_set&value=") + clue)["STATUS"], "OK");
  }
  EXPECT_EQ(ask(b, "set_wait_yes")["STATUS"], "OK");
  EXPECT_EQ(ask(a, "get_value_hash&key=ITEMS_COLLECTED"), json({{"STATUS", "OK"}, {"ITEMS", {12, 5, 40}}, {"WAIT", "YES"}}));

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
  EXPECT_EQ(ask(a, "get_votes&id=0")["VOTES"], json({{"voto1_duca", 1000}, {"voto1_rigoletto", 1000}}));
  EXPECT_EQ(ask(b, "get_votes&id=0"), ask(a, "get_votes&id=0"));

  EXPECT_EQ(ask(b, "set_all_items")["STATUS"], "OK");
  EXPECT_EQ(ask(a, "get_value_hash&key=ITEMS_COLLECTED")["ITEMS"].size(), 44u);
  EXPECT_EQ(ask(a, "reset"), json({{"STATUS", "OK"}, {"VALUE", "NOT_STARTED"}}));
  EXPECT_EQ(ask(b, "inv_result")["ITEMS"], json::array());
  EXPECT_EQ(ask(b, "get_votes&id=0")["VOTES"], json({{"voto1_duca", 0}, {"voto1_rigoletto", 0}}));
  EXPECT_EQ(ask(b, "get_value_hash&key=ITEMS_COLLECTED")["WAIT"], "NO");
}

// The bound is checked inside Redis, so two servers taking adds at once still stop exactly at it.
TEST_F(SharedRedis, CollectedSetBoundHoldsAcrossTwoServers) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess a({"--redis", redis_.url(), "--clues", "1-2000"}, folder_.path() + "/a.log");
  ServerProcess b({"--redis", redis_.url(), "--clues", "1-2000"}, folder_.path() + "/b.log");
  {
    RedisConnection admin(RedisAddress::parse(redis_.url()));
    std::vector<std::string> clues;
    for (int clue = 1; clue < 1000; ++clue) clues.push_back(std::to_string(clue));
    std::vector<std::string_view> add{"SADD", "zevarinte:clue-set"}, push{"RPUSH", "zevarinte:clues"};
    add.insert(add.end(), clues.begin(), clues.end());
    push.insert(push.end(), clues.begin(), clues.end());
    admin.command(add);
    admin.command(push);
  }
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

TEST_F(SharedRedis, RedisGoneGivesErrorsThenRecovers) {
  ASSERT_TRUE(redis_.ready());
  ServerProcess server({"--redis", redis_.url()}, folder_.path() + "/s.log");
  HttpClient client;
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
