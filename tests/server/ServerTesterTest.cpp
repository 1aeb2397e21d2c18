/*
 * Drives a ServerTester and checks what comes out at the far end: a log entry or a request on the
 * fixture's transport. SwitchTo and VoteWith only log, while ResetCommand and
 * GetInvestigationResults raise a string on a channel whose listener hands it to the manager,
 * which sends the URL. Answers come back through the manager into the ServerData that tester and
 * manager share.
 */
#include <gtest/gtest.h>

#include "ServerManagerFixture.h"
#include "server/ServerTester.h"
#include "shared/GameStringEvent.h"

namespace zv {
namespace {

// A test scene: the tester's buttons reach the server manager over the free-form channel.
class ServerTesterTest : public testing::ServerManagerFixture {
 protected:
  // A listener joins its channel in OnEnable, and nothing here toggles it afterwards as Listen.h
  // does, so Event has to be set while the construction scope is still open.
  ServerTesterTest() {
    World::ConstructionScope scope(world);
    auto channel = std::make_shared<GameStringEvent>();
    auto& object = world.createObject("Tester");
    tester = &object.addComponent<ServerTester>();
    tester->ServerData = data;
    tester->OnServerRequest = channel;
    auto& listener = object.addComponent<GameStringEventListener>();
    listener.Event = channel;
    listener.Response.add([this](const std::string& request) { manager.OnServerRequest(request); });
  }

  // Must stay above manager, whose initializer already passes this pointer on.
  std::shared_ptr<ServerData> data = std::make_shared<ServerData>();
  ServerManager& manager = addManager(false, data);
  ServerTester* tester = nullptr;
};

TEST_F(ServerTesterTest, SwitchToLogsTheStatusNameOrTheNumberAndSendsNothing) {
  // 55 matches no status name, so the plain number is logged.
  const std::pair<int, const char*> cases[] = {{60, "Investigation2"}, {40, "Voting2"}, {10, "NotStarted"}, {55, "55"}};
  for (const auto& [value, logged] : cases) {
    ScopedLogCapture log;
    tester->SwitchTo(value);
    auto entries = log->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Info);
    EXPECT_EQ(entries[0].message, logged);
  }
  EXPECT_EQ(transport->sentCount(), 0u);
}

TEST_F(ServerTesterTest, VoteWithLogsTheVoteUrlAndSendsNothing) {
  ScopedLogCapture log;
  tester->VoteWith("voto2_rigoletto");
  auto entries = log->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, LogLevel::Info);
  EXPECT_EQ(entries[0].message, "http://show.test/server/index.php?increment_data&key=voto2_rigoletto");
  EXPECT_EQ(transport->sentCount(), 0u);
}

TEST_F(ServerTesterTest, TheLoggedVoteUrlIsTheOneTheManagerSends) {
  for (const std::string key : {"voto1_duca", "voto 1&key=x", "città"}) {
    SCOPED_TRACE(key);
    ScopedLogCapture log;
    tester->VoteWith(key);
    manager.OnServerVoteForName(key);
    auto entries = log->entries();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_FALSE(transport->sentUrls().empty());
    EXPECT_EQ(entries[0].message, transport->sentUrls().back());
  }
  // Index 1 is the second key: the space becomes %20, & becomes %26 and = becomes %3D. Left raw,
  // the & would start a second query parameter.
  EXPECT_EQ(transport->sentUrls()[1], url("increment_data&key=voto%201%26key%3Dx"));
}

TEST_F(ServerTesterTest, ButtonsSendFreeFormRequestsThroughTheManager) {
  tester->ResetCommand();
  tester->ResetCommand();
  tester->GetInvestigationResults(0);
  tester->GetInvestigationResults(3);
  // The arguments 0 and 3 leave no trace in the URL.
  EXPECT_EQ(transport->sentUrls(),
            (std::vector<std::string>{url("reset"), url("reset"), url("inv_result"), url("inv_result")}));
  // Read as status answers: an "OK" without VALUE turns the status into Error, announced once.
  for (int i = 0; i < 4; ++i) answerOldest(R"({"STATUS":"OK"})");
  EXPECT_EQ(data->ServerStatus, ServerStatus::Error);
  // The first answer changes the status to Error; the other three find it there already.
  EXPECT_EQ(raised, std::vector<std::string>{"StatusChanged"});
}

}  // namespace
}  // namespace zv
