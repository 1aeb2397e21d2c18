/*
 * Drives a ServerManager against a scripted transport and checks what a request sends, what its
 * answer changes in the shared ServerData and which events it raises. A typical test calls a
 * manager method, answers the waiting request by its index, and advances the world a moment so
 * that the waiting routine takes the answer up. It then compares data, raised and the sent URLs.
 * Both raised and the sent URLs pile up during a test, so some rounds clear raised first or
 * compare just the newest URL.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ServerManagerFixture.h"
#include "shared/Listen.h"

namespace zv {
namespace {

// The empty group Q2 makes sure that code walking the groups copes with one without options. "g3b"
// starts at 4, so a later count of 2 shows that an answer replaces a count and does not add to it.
std::vector<VotingGroup> groups() {
  // "duca" counts in groups 0 and 3 alike.
  return {{"Q0", {{"duca", "Il Duca", "a.png", 0}, {"rigoletto", "Rigoletto", "b.png", 0}}},
          {"Q1", {{"g1a", "A", "c.png", 0}, {"g1b", "B", "d.png", 0}}},
          {"Q2", {}},
          {"Q3", {{"duca", "Il Duca", "e.png", 0}, {"g3b", "B", "f.png", 4}}}};
}

// Test and manager hold the same ServerData, so a test reads the effect of an answer straight from
// data.
class ServerManagerTest : public testing::ServerManagerFixture {
 protected:
  // Must stay above manager: members are initialized in order of declaration, and addManager needs
  // data to exist already.
  std::shared_ptr<ServerData> data = std::make_shared<ServerData>(groups());
  // With false the manager does not poll by itself, so the requests in a test are those the test
  // asked for.
  ServerManager& manager = addManager(false, data);
};

// Just the query part of the address; url() turns it into the full URL that the transport records.
const std::string kStatus = "get_value&key=STATUS";
const std::string kItems = "get_value_hash&key=ITEMS_COLLECTED";

TEST_F(ServerManagerTest, PollSendsAStatusQueryEverySecondWithoutWaitingForAnswers) {
  // A second manager beside the fixture's own, which does not poll, so all recorded queries come
  // from this one.
  auto& poller = addManager(true, data);
  (void)poller;
  std::vector<double> sentAt;
  // Returning nullopt leaves the request waiting. If the poller waited for an answer before asking
  // again, a single query would be recorded.
  transport->setResponder([&](const std::string&) -> std::optional<HttpResponse> {
    sentAt.push_back(world.time());
    return std::nullopt;  // a server that never answers
  });
  // In 3.5 seconds there is room for queries at about 0, 1, 2 and 3 seconds; a fifth would be due
  // at about 4.
  world.runFor(3.5);
  EXPECT_EQ(transport->sentUrls(), std::vector<std::string>(4, url(kStatus)));
  ASSERT_EQ(sentAt.size(), 4u);
  for (std::size_t i = 1; i < sentAt.size(); ++i) {
    // The timer can fire only on a frame, so a gap may run over the second by up to one frame of
    // 1/60 s, but never fall short of it. The 1e-6 absorbs rounding.
    EXPECT_GE(sentAt[i] - sentAt[i - 1], 1.0 - 1e-6);
    EXPECT_LE(sentAt[i] - sentAt[i - 1], 1.0 + 1.0 / 60.0 + 1e-6);
  }
  // None of the four was answered, so all of them are still open side by side.
  EXPECT_EQ(client.inFlight(), 4u);
}

TEST_F(ServerManagerTest, WithoutPollOnStartNothingIsSentUntilAsked) {
  world.runFor(3.0);
  EXPECT_EQ(transport->sentCount(), 0u);
  manager.OnServerStatusRequest();
  EXPECT_EQ(transport->sentUrls(), std::vector<std::string>{url(kStatus)});
}

TEST_F(ServerManagerTest, AStatusChangeIsAnnouncedOnce) {
  std::vector<ServerStatus> seen;
  // The second VOTING1 leaves the status as it is and must stay silent, which makes two events for
  // three answers: NotStarted to Voting1, then Voting1 to Ok.
  for (const char* value : {"VOTING1", "VOTING1", "OK"}) {
    manager.OnServerStatusRequest();
    answerOldest(std::string(R"({"STATUS":"OK","VALUE":")") + value + "\"}");
    seen.push_back(data->ServerStatus);
  }
  EXPECT_EQ(seen, (std::vector<ServerStatus>{ServerStatus::Voting1, ServerStatus::Voting1, ServerStatus::Ok}));
  EXPECT_EQ(raised, (std::vector<std::string>{"StatusChanged", "StatusChanged"}));
}

// An old answer arriving late (a slow network) never undoes a newer one: the status only moves
// forward in the order the queries were sent, so a vote that closed is not opened again.
TEST_F(ServerManagerTest, AnAnswerOvertakenByANewerQueryOfItsKindIsDropped) {
  manager.OnServerStatusRequest();
  manager.OnServerStatusRequest();
  // The index counts the requests still waiting, oldest first. Answering from the highest index
  // down keeps the lower ones valid.
  transport->answerOk(1, R"({"STATUS":"OK","VALUE":"OK"})");  // the newer query first
  world.advance(0.01);
  EXPECT_EQ(data->ServerStatus, ServerStatus::Ok);
  transport->answerOk(0, R"({"STATUS":"OK","VALUE":"VOTING1"})");
  world.advance(0.01);
  EXPECT_EQ(data->ServerStatus, ServerStatus::Ok) << "the older answer is dropped";
  // Dropping an old answer must not block the kind for good: a query sent afterwards is applied
  // again.
  manager.OnServerStatusRequest();
  answerOldest(R"({"STATUS":"OK","VALUE":"VOTING2"})");
  EXPECT_EQ(data->ServerStatus, ServerStatus::Voting2);
  // One event for Ok and one for Voting2; the dropped VOTING1 raised none.
  EXPECT_EQ(raised, std::vector<std::string>(2, "StatusChanged"));

  // Per kind: an items query overtaken by a newer one, and vote counts likewise; a status answer
  // in between does not make an items answer old.
  raised.clear();
  manager.OnServerItemsRequest();
  manager.OnServerStatusRequest();
  manager.OnServerItemsRequest();
  transport->answerOk(2, R"({"STATUS":"OK","ITEMS":[3,4],"WAIT":"YES"})");
  world.advance(0.01);
  // The status is Voting2 already, so this answer raises nothing and the list checked at the end
  // holds only loading and items events.
  transport->answerOk(1, R"({"STATUS":"OK","VALUE":"VOTING2"})");
  world.advance(0.01);
  transport->answerOk(0, R"({"STATUS":"OK","ITEMS":[3],"WAIT":"NO"})");
  world.advance(0.01);
  EXPECT_EQ(data->InvestigationItems, (std::vector<std::int32_t>{3, 4}));
  EXPECT_TRUE(data->Wait);
  manager.OnServerVotesRequest(0);
  manager.OnServerVotesRequest(0);
  transport->answerOk(1, R"({"STATUS":"OK","VOTES":{"duca":9}})");
  world.advance(0.01);
  transport->answerOk(0, R"({"STATUS":"OK","VOTES":{"duca":5}})");
  world.advance(0.01);
  EXPECT_EQ(data->VotingGroup[0].Element[0].Result, 9);
  // Both items queries still end their loading; only one answer was applied.
  EXPECT_EQ(raised, (std::vector<std::string>{"StartLoading", "StartLoading", "ItemsRequestSuccessful", "EndLoading",
                                              "EndLoading"}));
}

// One row of the table below: an answer, the status it must leave behind when starting from
// NotStarted, and whether it must log a warning.
struct StatusAnswer {
  const char* what;
  long httpStatus;
  std::string body;
  ServerStatus expected;
  bool warned;
};

// An answer counts only if its STATUS is exactly "OK"; otherwise the status stays untouched. Once
// it counts, a VALUE that is missing, no text or not a known name sets Error. A warning is due
// only for a body that is there but is no JSON object; an empty body passes silently.
TEST_F(ServerManagerTest, StatusAnswers) {
  const StatusAnswer cases[] = {
      {"known status", 200, R"({"STATUS":"OK","VALUE":"VOTING4","JSON":"x","EXTRA":[1]})", ServerStatus::Voting4,
       false},
      {"STATUS ok in lower case", 200, R"({"STATUS":"ok","VALUE":"VOTING1","ITEMS":[1]})", ServerStatus::NotStarted,
       false},
      {"STATUS missing", 200, R"({"VALUE":"VOTING1"})", ServerStatus::NotStarted, false},
      {"server refused", 400, R"({"STATUS":"ERROR","VALUE":"VOTING1"})", ServerStatus::NotStarted, false},
      {"HTTP error page", 500, "<html><body>Internal Server Error</body></html>", ServerStatus::NotStarted, true},
      {"not an object", 200, "[\"OK\"]", ServerStatus::NotStarted, true},
      {"empty body", 200, "", ServerStatus::NotStarted, false},
      {"VALUE in lower case", 200, R"({"STATUS":"OK","VALUE":"voting4"})", ServerStatus::Error, false},
      {"VALUE with a blank", 200, R"({"STATUS":"OK","VALUE":"VOTING 4"})", ServerStatus::Error, false},
      {"VALUE empty", 200, R"({"STATUS":"OK","VALUE":""})", ServerStatus::Error, false},
      {"VALUE missing", 200, R"({"STATUS":"OK"})", ServerStatus::Error, false},
      {"VALUE a number", 200, R"({"STATUS":"OK","VALUE":70})", ServerStatus::Error, false},
      {"VALUE null", 200, R"({"STATUS":"OK","VALUE":null})", ServerStatus::Error, false},
      {"STATUS a number", 200, R"({"STATUS":1,"VALUE":"VOTING1"})", ServerStatus::NotStarted, false},
      {"unknown member holding an object", 200, R"({"STATUS":"OK","VALUE":"VOTING2","X":{"VALUE":"OK"}})",
       ServerStatus::Voting2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row must start from NotStarted. Several rows in a row expect Error, and without this
    // the second of them would find the status unchanged and raise no event.
    data->ServerStatus = ServerStatus::NotStarted;
    raised.clear();
    // Created anew in each round, so the warnings counted below belong to this answer alone.
    ScopedLogCapture log;
    manager.OnServerStatusRequest();
    answerOldest(c.body, c.httpStatus);
    EXPECT_EQ(data->ServerStatus, c.expected);
    bool changed = c.expected != ServerStatus::NotStarted;
    EXPECT_EQ(raised, changed ? std::vector<std::string>{"StatusChanged"} : std::vector<std::string>{});
    EXPECT_EQ(log->count(LogLevel::Warning), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_TRUE(log->contains(LogLevel::Warning, "answer not understood"));
    }
  }
}

TEST_F(ServerManagerTest, AnItemsAnswerReplacesTheListThenSetsTheWaitFlag) {
  struct ItemsAnswer {
    std::string body;
    std::vector<std::int32_t> items;
    bool wait;
  };
  // Each answer is taken as the whole truth: without ITEMS the list becomes empty, and without a
  // WAIT of exactly "YES" the flag becomes false. Nothing is carried over from the answer before.
  const ItemsAnswer answers[] = {
      {R"({"STATUS":"OK","ITEMS":[7,3,12],"WAIT":"YES"})", {7, 3, 12}, true},
      {R"({"STATUS":"OK","ITEMS":[7,3,12],"WAIT":"YES"})", {7, 3, 12}, true},  // same again: still applied
      {R"({"STATUS":"OK","ITEMS":[7,3,12],"WAIT":"yes"})", {7, 3, 12}, false},
      {R"({"STATUS":"OK","WAIT":"YES"})", {}, true},
      {R"({"STATUS":"OK","ITEMS":[]})", {}, false},
      {R"({"STATUS":"OK","ITEMS":[3],"WAIT":true})", {3}, false},  // a WAIT that is no text is absent
      {R"({"STATUS":"OK","ITEMS":null,"WAIT":"YES"})", {}, true},
  };
  // Holds the flag as a listener finds it while the new list is announced, which is still the one
  // left by the previous answer. The first entry is the initial false; the third answer says
  // "yes", yet its listener sees the true of the second. Code that listens for new items must not
  // expect Wait to be current.
  std::vector<bool> waitSeenByListeners;
  test::listen(manager.object(), manager.OnServerItemsRequestSuccessful,
               [&] { waitSeenByListeners.push_back(data->Wait); });
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.body);
    raised.clear();
    manager.OnServerItemsRequest();
    // StartLoading is raised within the call itself, before any answer can arrive.
    EXPECT_EQ(raised, std::vector<std::string>{"StartLoading"});
    answerOldest(answer.body);
    EXPECT_EQ(raised, (std::vector<std::string>{"StartLoading", "ItemsRequestSuccessful", "EndLoading"}));
    EXPECT_EQ(data->InvestigationItems, answer.items);
    EXPECT_EQ(data->Wait, answer.wait);
  }
  // The list is announced before the flag is updated.
  EXPECT_EQ(waitSeenByListeners, (std::vector<bool>{false, true, true, false, true, false, false}));
  EXPECT_EQ(transport->sentUrls(), std::vector<std::string>(7, url(kItems)));
}

TEST_F(ServerManagerTest, AnItemsAnswerThatDoesNotCountStillEndsTheLoading) {
  data->InvestigationItems = {5};
  data->Wait = true;
  // A lower-case STATUS, a body that is no JSON, and a list with one entry of the wrong type. The
  // last is refused whole, not cut down to [1]. Unlike an accepted answer without ITEMS, none of
  // these empties the list.
  for (const char* body : {R"({"STATUS":"ok","ITEMS":[1,2]})", "Bad Gateway", R"({"STATUS":"OK","ITEMS":[1,"2"]})"}) {
    SCOPED_TRACE(body);
    raised.clear();
    ScopedLogCapture quiet;
    manager.OnServerItemsRequest();
    answerOldest(body, 502);
    // EndLoading must come on this path too, or whatever StartLoading switched on would never be
    // switched off.
    EXPECT_EQ(raised, (std::vector<std::string>{"StartLoading", "EndLoading"}));
    EXPECT_EQ(data->InvestigationItems, std::vector<std::int32_t>{5});
    EXPECT_TRUE(data->Wait);
  }
}

TEST_F(ServerManagerTest, TransportFailures) {
  data->InvestigationItems = {5};
  ScopedLogCapture log;
  manager.OnServerItemsRequest();
  transport->fail(0);
  world.advance(0.01);
  // The error is announced inside the loading bracket, so a listener hears of it before the
  // loading ends.
  EXPECT_EQ(raised, (std::vector<std::string>{"StartLoading", "RequestError", "EndLoading"}));
  EXPECT_EQ(data->InvestigationItems, std::vector<std::int32_t>{5});

  raised.clear();
  manager.OnServerStatusRequest();
  transport->fail(0, "Operation timed out after 30000 milliseconds");
  world.advance(0.01);
  // A status query has no loading events, so a failure raises RequestError alone.
  EXPECT_EQ(raised, std::vector<std::string>{"RequestError"});
  EXPECT_EQ(data->ServerStatus, ServerStatus::NotStarted);
  EXPECT_TRUE(log->contains(LogLevel::Warning, "timed out"));
}

// What a routine awaiting ask() is handed, as the console's routines await it.
Routine askInto(ServerManager& manager, std::string url, double limit, std::optional<ServerReply>& out) {
  // The url is taken by value because a coroutine runs on after its caller's temporaries are gone.
  // manager and out are references and must outlive the routine.
  ServerQuery query = manager.ask(std::move(url), limit);
  // Resumes on an answer, on a transport failure, or when the limit has passed, so the routine
  // cannot hang on a silent server.
  co_await query.done;
  // Set only now, so an empty out tells the test that the routine is still waiting.
  out = query.reply();
}

TEST_F(ServerManagerTest, AskHandsBackTheDecodedAnswerOrWhyThereIsNone) {
  using Outcome = ServerReply::Outcome;
  struct Case {
    const char* what;
    std::optional<HttpResponse> response;  // nullopt: never answered
    Outcome outcome;
    // Narrower than Answered: a readable answer with STATUS "ERROR" has the outcome Answered but
    // is not ok.
    bool ok;
    bool hasItems;
  };
  for (const auto& k : std::vector<Case>{
           {"items", HttpResponse::answer(200, R"({"STATUS":"OK","ITEMS":[3]})"), Outcome::Answered, true, true},
           {"no items", HttpResponse::answer(200, R"({"STATUS":"OK","WAIT":"NO"})"), Outcome::Answered, true, false},
           {"refused", HttpResponse::answer(200, R"({"STATUS":"ERROR"})"), Outcome::Answered, false, false},
           {"error page", HttpResponse::answer(502, "<html>502</html>"), Outcome::Unreadable, false, false},
           {"empty body", HttpResponse::answer(200, ""), Outcome::Empty, false, false},
           {"transport", HttpResponse::failure("Couldn't connect to server"), Outcome::TransportError, false, false},
           {"hung", std::nullopt, Outcome::NoAnswer, false, false}}) {
    std::optional<ServerReply> reply;
    manager.startRoutine(askInto(manager, url(kItems), 2.0, reply));
    // Index 0 is this round's own request, because every round ends by failing whatever still
    // waits.
    if (k.response) transport->answer(0, *k.response);
    // Stops just short of the 2.0 second limit. The hung case must still be open here, and the
    // further 0.2 seconds take it to 2.1, past the limit.
    world.advance(1.9);
    if (k.response) {
      ASSERT_TRUE(reply) << k.what;
    } else {
      EXPECT_FALSE(reply) << k.what << ": given up on before its limit";
      world.advance(0.2);
      ASSERT_TRUE(reply) << k.what;
    }
    EXPECT_EQ(reply->outcome, k.outcome) << k.what;
    EXPECT_EQ(reply->ok(), k.ok) << k.what;
    EXPECT_EQ(reply->has(JsonResponse::Member::ITEMS), k.hasItems) << k.what;
    // A text comes only with Unreadable and TransportError. A refusal, an empty body or a passed
    // limit leaves error empty, so callers must go by outcome and not by the text.
    EXPECT_EQ(reply->error.empty(), k.outcome != Outcome::Unreadable && k.outcome != Outcome::TransportError) << k.what;
    while (!transport->waiting().empty()) transport->fail(0);
    world.advance(0.01);
  }
  EXPECT_TRUE(raised.empty()) << "ask() itself applies and announces nothing";
}

TEST_F(ServerManagerTest, VoteCountsApplyByKeyAcrossGroups) {
  // A count that no later answer mentions, so that a reset to 0 would show.
  data->VotingGroup[0].Element[1].Result = 9;
  // The id only chooses what is asked for. The answer is matched by key over all groups, so "duca"
  // changes in group 0 as well as in group 3.
  manager.OnServerVotesRequest(3);
  EXPECT_EQ(transport->sentUrls().back(), url("get_votes&id=3"));
  answerOldest(R"({"STATUS":"OK","VOTES":{"duca":5,"nobody":7,"g3b":2}})");
  EXPECT_EQ(data->VotingGroup[0].Element[0].Result, 5);
  EXPECT_EQ(data->VotingGroup[3].Element[0].Result, 5);
  EXPECT_EQ(data->VotingGroup[3].Element[1].Result, 2);
  EXPECT_EQ(data->VotingGroup[0].Element[1].Result, 9) << "a key that is not in the answer keeps its count";

  // Each body would leave "duca" at 5: one has no VOTES, one gives the count as text, one uses an
  // array for the object, and one is refused by its STATUS.
  for (const char* unchanged : {R"({"STATUS":"OK"})", R"({"STATUS":"OK","VOTES":{"duca":"6"}})",
                                R"({"STATUS":"OK","VOTES":[["duca",6]]})", R"({"STATUS":"NO","VOTES":{"duca":6}})"}) {
    SCOPED_TRACE(unchanged);
    ScopedLogCapture quiet;
    manager.OnServerVotesRequest(0);
    answerOldest(unchanged);
    EXPECT_EQ(data->VotingGroup[0].Element[0].Result, 5);
  }
  EXPECT_TRUE(raised.empty());
}

// One manager call and the query it must produce, written as it goes over the wire.
struct Operation {
  const char* name;
  std::function<void(ServerManager&)> call;
  std::string query;
};

TEST_F(ServerManagerTest, EveryOperationSendsItsQueryAndIgnoresItsAnswer) {
  // Values are percent-encoded: "OK&key=X" goes out as OK%26key%3DX. Left raw, its & would start a
  // second key parameter and change what the server is told to write.
  const Operation operations[] = {
      {"add clue", [](ServerManager& m) { m.OnServerItemAcquired(7); }, "add_to_set&value=7"},
      {"add clue, negative", [](ServerManager& m) { m.OnServerItemAcquired(-12); }, "add_to_set&value=-12"},
      {"vote", [](ServerManager& m) { m.OnServerVoteForName("voto1_duca"); }, "increment_data&key=voto1_duca"},
      {"write status", [](ServerManager& m) { m.OnServerChangeStatus("VOTING1"); },
       "send_data&key=STATUS&value=VOTING1"},
      {"write status from a damaged cue sheet", [](ServerManager& m) { m.OnServerChangeStatus("OK&key=X"); },
       "send_data&key=STATUS&value=OK%26key%3DX"},
      {"vote for a key with a blank", [](ServerManager& m) { m.OnServerVoteForName("a b"); },
       "increment_data&key=a%20b"},
      {"set wait flag", [](ServerManager& m) { m.OnServerStartWaitingForAudio(); }, "set_wait_yes"},
      {"clear wait flag", [](ServerManager& m) { m.OnServerStopWaitingForAudio(); }, "set_wait_no"},
      {"reset", [](ServerManager& m) { m.OnServerReset(); }, "reset"},
      {"add all clues", [](ServerManager& m) { m.OnServerAddAllItems(); }, "set_all_items"},
  };
  // Carries a field for every kind of answer the manager can apply, so an operation that read its
  // answer by mistake would change at least one of the values checked below.
  const std::string everything = R"({"STATUS":"OK","VALUE":"VOTING1","ITEMS":[1,2],"WAIT":"YES","VOTES":{"duca":3}})";
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.name);
    operation.call(manager);
    EXPECT_EQ(transport->sentUrls().back(), url(operation.query));
    answerOldest(everything);
    EXPECT_EQ(data->ServerStatus, ServerStatus::NotStarted);
    EXPECT_TRUE(data->InvestigationItems.empty());
    EXPECT_FALSE(data->Wait);
    EXPECT_EQ(data->VotingGroup[0].Element[0].Result, 0);
  }
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(transport->sentCount(), std::size(operations)) << "nothing merged, nothing extra";
}

TEST_F(ServerManagerTest, AFreeFormRequestGoesOutAsGivenAndIsReadAsAStatusAnswer) {
  manager.OnServerRequest("http://elsewhere.test/server/index.php?inv_result");
  manager.OnServerRequest("http://elsewhere.test/server/index.php?inv_result");
  EXPECT_EQ(transport->sentUrls(), std::vector<std::string>(2, "http://elsewhere.test/server/index.php?inv_result"));
  // Neither answer has a VALUE, which reads as Error. The first moves the status there; after the
  // second it is still Error, hence one event for two requests.
  answerOldest(R"({"STATUS":"OK","ITEMS":[1]})");
  answerOldest(R"({"STATUS":"OK"})");
  EXPECT_EQ(data->ServerStatus, ServerStatus::Error);
  EXPECT_EQ(raised, std::vector<std::string>{"StatusChanged"});
}

TEST_F(ServerManagerTest, AnswersArrivingAfterTheManagerIsGoneAreDropped) {
  manager.OnServerStatusRequest();
  manager.OnServerItemsRequest();
  // The manager reference must not be used after this. data and raised belong to the test and can
  // still be read.
  world.destroy(manager.object());
  world.advance(0.01);
  // Index 0 twice reaches both requests, since an answered one leaves the waiting list.
  transport->answerOk(0, R"({"STATUS":"OK","VALUE":"VOTING1"})");
  transport->answerOk(0, R"({"STATUS":"OK","ITEMS":[4]})");
  world.advance(0.01);
  EXPECT_EQ(data->ServerStatus, ServerStatus::NotStarted);
  EXPECT_TRUE(data->InvestigationItems.empty());
  // Even EndLoading is missing: the routine that would raise it ended with its manager.
  EXPECT_EQ(raised, std::vector<std::string>{"StartLoading"});
}

TEST_F(ServerManagerTest, AnErrorInAListenerEndsOnlyThatRequest) {
  test::listen(manager.object(), manager.OnServerStatusChanged, [] { throw std::runtime_error("listener broke"); });
  ScopedLogCapture log;
  manager.OnServerStatusRequest();
  // A weak pointer, because a shared one would itself keep the request alive and expired() could
  // never become true.
  std::weak_ptr<HttpRequest> request = transport->waiting().at(0);
  answerOldest(R"({"STATUS":"OK","VALUE":"VOTING1"})");
  EXPECT_TRUE(log->contains(LogLevel::Error, "listener broke"));
  // The status is stored before it is announced, so a throwing listener does not undo it.
  EXPECT_EQ(data->ServerStatus, ServerStatus::Voting1);
  EXPECT_EQ(client.inFlight(), 0u);
  EXPECT_TRUE(request.expired()) << "the request object is released with its routine";
  manager.OnServerStatusRequest();
  EXPECT_EQ(transport->sentCount(), 2u);
}

// Uses a bare World and not the fixture, which would bring an HTTP client along.
TEST(ServerManagerSetup, WithoutAnHttpClientEveryRequestFailsWithAnError) {
  World world;
  auto& manager = world.createObject("ServerManager").addComponent<ServerManager>();
  manager.PollOnStart = false;
  manager.ServerData = std::make_shared<ServerData>();
  manager.OnServerRequestError = std::make_shared<GameEvent>();
  int errors = 0;
  test::listen(manager.object(), manager.OnServerRequestError, [&] { ++errors; });
  ScopedLogCapture log;
  manager.OnServerStatusRequest();
  // Checked without advancing the world: the failure is announced during the call.
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log->contains(LogLevel::Error, "no HTTP client"));
}

TEST_F(ServerManagerTest, WithoutShowStateAnAnswerIsReportedNotApplied) {
  manager.ServerData = nullptr;
  ScopedLogCapture log;
  manager.OnServerItemsRequest();
  answerOldest(R"({"STATUS":"OK","ITEMS":[1]})");
  EXPECT_TRUE(log->contains(LogLevel::Error, "no ServerData"));
  // ItemsRequestSuccessful is absent because nothing was applied, but the loading still ends.
  EXPECT_EQ(raised, (std::vector<std::string>{"StartLoading", "EndLoading"}));
  log->clear();
  manager.OnServerVoteForName("duca");  // an answer with nothing to learn needs no show state
  answerOldest(R"({"STATUS":"OK"})");
  EXPECT_EQ(log->count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace zv
