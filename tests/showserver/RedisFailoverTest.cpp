// The show's Redis as a large audience runs it: a primary, two replicas and a Sentinel, all on
// loopback, with servers that find the primary through the Sentinel and wait for replicas.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "showserver/ChildProcess.h"
#include "showserver/HttpClient.h"
#include "showserver/RedisConnection.h"
#include "showserver/RedisServer.h"

namespace zv::showserver {
namespace {

using nlohmann::json;
using namespace testing;
using Clock = std::chrono::steady_clock;

constexpr const char* kMaster = "show";

std::string text(const redisReply* reply) { return reply->str ? std::string(reply->str, reply->len) : std::string(); }

// One redis-sentinel watching the primary; it calls it down after a second without answers.
class Sentinel {
 public:
  Sentinel(const TempFolder& folder, int primaryPort) : port_(freePort()) {
    std::string config = folder.path() + "/sentinel.conf";
    std::ofstream(config) << "port " << port_ << "\nbind 127.0.0.1\ndir " << folder.path() << "\n"
                          << "sentinel monitor " << kMaster << " 127.0.0.1 " << primaryPort << " 1\n"
                          << "sentinel down-after-milliseconds " << kMaster << " 1000\n"
                          << "sentinel failover-timeout " << kMaster << " 5000\n";
    process_ = std::make_unique<ChildProcess>("/usr/bin/redis-sentinel", std::vector<std::string>{config},
                                              folder.path() + "/sentinel.log");
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  RedisConnection connect() const { return RedisConnection(RedisAddress{"127.0.0.1", port_, 0}); }
  // How many replicas it knows, and the port of the primary it names; 0 while it cannot answer.
  std::size_t replicasKnown() const {
    try {
      auto reply = connect().command({"SENTINEL", "replicas", kMaster});
      return reply->elements;
    } catch (const std::exception&) {
      return 0;
    }
  }
  int primaryPort() const {
    try {
      auto reply = connect().command({"SENTINEL", "get-master-addr-by-name", kMaster});
      return reply->type == REDIS_REPLY_ARRAY ? std::stoi(text(reply->element[1])) : 0;
    } catch (const std::exception&) {
      return 0;
    }
  }

 private:
  int port_;
  std::unique_ptr<ChildProcess> process_;
};

template <class Condition>
bool within(std::chrono::milliseconds limit, Condition condition) {
  auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::int64_t countedIn(int port) {
  auto reply = RedisConnection(RedisAddress{"127.0.0.1", port, 0}).command({"HGET", "zevarinte:votes", "voto1_duca"});
  return reply->type == REDIS_REPLY_STRING ? std::stoll(text(reply.get())) : 0;
}

class RedisFailover : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(primary_.ready() && replicaA_.ready() && replicaB_.ready());
    ASSERT_TRUE(within(std::chrono::seconds(10), [&] {
      auto info = RedisConnection(RedisAddress::parse(primary_.url())).command({"INFO", "replication"});
      std::string replication = text(info.get());
      std::size_t online = 0;
      for (auto at = replication.find("state=online"); at != std::string::npos; at = replication.find("state=online", at + 1)) ++online;
      return online == 2;
    })) << "the replicas never came in sync";
    sentinel_ = std::make_unique<Sentinel>(folder_, primary_.port());
    ASSERT_TRUE(within(std::chrono::seconds(10), [&] { return sentinel_->replicasKnown() == 2; }))
        << "the Sentinel never learnt of both replicas";
  }
  std::vector<std::string> via(int replicas) const {
    return {"--redis-sentinel", sentinel_->address(), "--redis-master", kMaster, "--redis-replicas", std::to_string(replicas)};
  }
  json vote(HttpClient& client, const ServerProcess& server) {
    auto reply = client.get(server.url() + "?increment_data&key=voto1_duca");
    return reply.transportError ? json{{"STATUS", "transport"}} : json::parse(reply.body);
  }

  TempFolder folder_;
  // A replica that joins gets its first copy at once, not after Redis's usual 5 s of gathering.
  const std::vector<std::string> prompt_{"--repl-diskless-sync-delay", "0"};
  RedisServer primary_{folder_, prompt_, "primary"};
  std::vector<std::string> follow_{"--replicaof", "127.0.0.1", std::to_string(primary_.port()), "--repl-diskless-sync-delay", "0"};
  RedisServer replicaA_{folder_, follow_, "replica-a"};
  RedisServer replicaB_{folder_, follow_, "replica-b"};
  std::unique_ptr<Sentinel> sentinel_;
  HttpClient client_;
};

// A change is "OK" only once the replicas asked for have it: one stopped replica of two refuses
// the changes of a server that waits for two, while a server that waits for one goes on.
TEST_F(RedisFailover, AChangeIsOkOnlyOnceTheReplicasAskedForHaveIt) {
  ServerProcess both(via(2), folder_.path() + "/both.log");
  ServerProcess one(via(1), folder_.path() + "/one.log");
  EXPECT_EQ(vote(client_, both)["STATUS"], "OK");

  replicaB_.signal(SIGSTOP);
  auto refused = client_.get(both.url() + "?increment_data&key=voto1_duca");
  EXPECT_EQ(refused.code, 503);
  EXPECT_NE(json::parse(refused.body)["ERROR"].get<std::string>().find("1 of 2 replicas acknowledged"), std::string::npos)
      << refused.body;
  EXPECT_EQ(vote(client_, one)["STATUS"], "OK");

  replicaB_.signal(SIGCONT);
  EXPECT_TRUE(within(std::chrono::seconds(5), [&] { return vote(client_, both)["STATUS"] == "OK"; }));
}

// The primary dies in the middle of a stream of votes: the Sentinel promotes a replica, the server
// finds it and goes on, every vote answered "OK" is in the new primary, and the server's copy,
// reloaded from it, shows the same count.
TEST_F(RedisFailover, ThePrimaryDiesMidStreamAndNoAnsweredVoteIsLost) {
  ServerProcess server(via(1), folder_.path() + "/server.log");
  std::atomic<bool> stop{false}, killed{false};
  std::atomic<int> ok{0}, okAfterKill{0};
  std::vector<std::jthread> voters;
  auto stopVoting = [&] {
    stop = true;
    voters.clear();  // joins
  };
  for (int t = 0; t < 4; ++t) {
    voters.emplace_back([&] {
      HttpClient own;
      while (!stop) {
        if (vote(own, server)["STATUS"] != "OK") {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        ++ok;
        if (killed) ++okAfterKill;
      }
    });
  }
  bool voting = within(std::chrono::seconds(5), [&] { return ok >= 200; });
  if (!voting) stopVoting();
  ASSERT_TRUE(voting) << "votes through the Sentinel's primary are not answered";
  const int oldPrimary = primary_.port();
  primary_.stop();
  killed = true;
  bool resumed = within(std::chrono::seconds(20), [&] { return okAfterKill >= 200; });
  stopVoting();
  ASSERT_TRUE(resumed) << "no votes answered after the failover";

  const int newPrimary = sentinel_->primaryPort();
  ASSERT_NE(newPrimary, oldPrimary);
  const std::int64_t counted = countedIn(newPrimary);
  EXPECT_GE(counted, ok.load()) << "a vote answered \"OK\" was lost in the failover";
  EXPECT_TRUE(within(std::chrono::seconds(3), [&] {
    auto votes = json::parse(client_.get(server.url() + "?get_votes&id=0").body)["VOTES"];
    return votes["voto1_duca"] == counted;
  })) << "the server's copy does not show the new primary's count";
}

}  // namespace
}  // namespace zv::showserver
