/*
 * Sends query strings straight to ShowService::handle, with no network, and checks the HTTP status
 * and JSON body that reach its callback. The fixture gives each test a fresh MemoryStore, a small
 * voting file and a wide range of clues, and its ask helper turns the callback into a return
 * value. Tests for refused input compare the inv_result text before and after, to show that
 * nothing was stored. The tests outside the fixture build their own service, to use the show's
 * real clues or a store that fails.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/Protocol.h"
#include "showserver/MemoryStore.h"
#include "showserver/OperationTable.h"
#include "showserver/ServerLog.h"
#include "showserver/ShowService.h"

namespace zv::showserver {
namespace {

using nlohmann::json;

// The field named shared is in both Q1 and Q2 on purpose: the three groups list six entries but
// only five counters, and one vote for it must show in both groups.
const char* kVoting = R"({"VotingGroup": [
  {"Question": "Q0", "Element": [{"VotableDBField": "a0", "VotableName": "A"}, {"VotableDBField": "b0", "VotableName": "B"}]},
  {"Question": "Q1", "Element": [{"VotableDBField": "a1", "VotableName": "A"}, {"VotableDBField": "shared", "VotableName": "B"}]},
  {"Question": "Q2", "Element": [{"VotableDBField": "shared", "VotableName": "A"}, {"VotableDBField": "b2", "VotableName": "B"}]}
]})";

class ShowServiceTest : public ::testing::Test {
 protected:
  // The status 0 stands for no reply, so a handler that never calls back fails the check below.
  // The callback writes to a local by reference, which works because the stores used here reply
  // before handle returns.
  Answer ask(std::string_view query, bool fromOperator = true) {
    Answer result{0, {}};
    service_.handle(query, Caller{fromOperator}, [&](Answer answer) { result = std::move(answer); });
    EXPECT_NE(result.httpStatus, 0u) << "no answer to " << query;
    return result;
  }
  json askJson(std::string_view query, bool fromOperator = true) { return json::parse(ask(query, fromOperator).body); }
  // Everything the server keeps, as one text to compare before and after.
  std::string snapshot() { return ask("inv_result").body; }

  VotingFile voting_ = VotingFile::parse(kVoting, "test");
  // Wider than the show's 44, so that the collected set's own bound can be reached.
  ClueSet clues_ = ClueSet::parse("1-2000");
  MemoryStore store_;
  // Declared last because members are constructed in order of declaration, and the service is
  // built from the three above.
  ShowService service_{store_, voting_, clues_};
};

TEST_F(ShowServiceTest, ShowRunsThroughEveryOperation) {
  EXPECT_EQ(askJson("get_value&key=STATUS"), json({{"STATUS", "OK"}, {"VALUE", "NOT_STARTED"}}));
  EXPECT_EQ(askJson("get_value_hash&key=ITEMS_COLLECTED"), json({{"STATUS", "OK"}, {"ITEMS", json::array()}, {"WAIT", "NO"}}));

  EXPECT_EQ(askJson("send_data&key=STATUS&value=INVESTIGATION1")["STATUS"], "OK");
  EXPECT_EQ(askJson("get_value&key=STATUS")["VALUE"], "INVESTIGATION1");

  // The second 7 is accepted but not stored again, and the set keeps the order of arrival, so the
  // expected list is 7, 3, 2000.
  for (auto query : {"add_to_set&value=7", "add_to_set&value=3", "add_to_set&value=7", "add_to_set&value=2000"}) {
    EXPECT_EQ(askJson(query)["STATUS"], "OK") << query;
  }
  EXPECT_EQ(askJson("set_wait_yes")["STATUS"], "OK");
  EXPECT_EQ(askJson("get_value_hash&key=ITEMS_COLLECTED"), json({{"STATUS", "OK"}, {"ITEMS", {7, 3, 2000}}, {"WAIT", "YES"}}));
  EXPECT_EQ(askJson("set_wait_no")["STATUS"], "OK");
  EXPECT_EQ(askJson("get_value_hash&key=ITEMS_COLLECTED")["WAIT"], "NO");

  // Two votes for a0 and one each for b0 and shared. The single vote for shared is then expected
  // as 1 under id 1 and again under id 2.
  for (auto key : {"a0", "a0", "b0", "shared"}) EXPECT_EQ(askJson(std::string("increment_data&key=") + key)["STATUS"], "OK");
  EXPECT_EQ(askJson("get_votes&id=0"), json({{"STATUS", "OK"}, {"VOTES", {{"a0", 2}, {"b0", 1}}}}));
  EXPECT_EQ(askJson("get_votes&id=1")["VOTES"], json({{"a1", 0}, {"shared", 1}}));
  EXPECT_EQ(askJson("get_votes&id=2")["VOTES"], json({{"shared", 1}, {"b2", 0}}));

  json all = askJson("inv_result");
  EXPECT_EQ(all["VALUE"], "INVESTIGATION1");
  EXPECT_EQ(all["ITEMS"], json({7, 3, 2000}));
  // All groups are merged into one object here, so shared appears once, still with 1 and not the
  // sum over its two groups.
  EXPECT_EQ(all["VOTES"], json({{"a0", 2}, {"b0", 1}, {"a1", 0}, {"shared", 1}, {"b2", 0}}));

  EXPECT_EQ(askJson("set_all_items")["STATUS"], "OK");
  auto items = askJson("get_value_hash&key=ITEMS_COLLECTED")["ITEMS"].get<std::vector<int>>();
  ASSERT_EQ(items.size(), kMaxClues);  // 7, 3, 2000, then the clues still missing, lowest first, up to the bound
  EXPECT_EQ((std::vector<int>(items.begin(), items.begin() + 5)), (std::vector<int>{7, 3, 2000, 1, 2}));

  // The flag is raised again so that the reset has something to clear. Without this, the WAIT of
  // NO below would prove nothing.
  EXPECT_EQ(askJson("set_wait_yes")["STATUS"], "OK");
  EXPECT_EQ(askJson("reset"), json({{"STATUS", "OK"}, {"VALUE", "NOT_STARTED"}}));
  EXPECT_EQ(askJson("get_value&key=STATUS")["VALUE"], "NOT_STARTED");
  EXPECT_EQ(askJson("get_value_hash&key=ITEMS_COLLECTED"), json({{"STATUS", "OK"}, {"ITEMS", json::array()}, {"WAIT", "NO"}}));
  EXPECT_EQ(askJson("get_votes&id=0")["VOTES"], json({{"a0", 0}, {"b0", 0}}));
}

// The clients build their queries from the shared vocabulary; each one must be understood.
TEST_F(ShowServiceTest, EveryQueryTheClientsSendIsAnswered) {
  namespace p = protocol;
  // The constants that end in an open parameter get a value that exists in this fixture: clue 7,
  // group 1 and candidate a1. An unknown one would be answered with an error even if the query
  // itself were understood.
  const std::string queries[] = {
      std::string(p::kStatusQuery),       std::string(p::kItemsQuery),    std::string(p::kAddClueQuery) + "7",
      std::string(p::kVoteCountsQuery) + "1", std::string(p::kVoteQuery) + "a1", std::string(p::kWriteStatusQuery) + "VOTING2",
      std::string(p::kSetWaitQuery),      std::string(p::kClearWaitQuery), std::string(p::kAddAllCluesQuery),
      std::string(p::kInvestigationResultQuery), std::string(p::kResetQuery),
  };
  for (const auto& query : queries) {
    Answer answer = ask(query);
    EXPECT_EQ(answer.httpStatus, 200u) << query;
    EXPECT_EQ(json::parse(answer.body)["STATUS"], p::kOk) << query;
  }
}

TEST_F(ShowServiceTest, BadInputIsAnErrorAndChangesNothing) {
  // Status, clues and votes all get a value first, so that a bad query which cleared or changed
  // one of them would show in the snapshot.
  ask("send_data&key=STATUS&value=VOTING1");
  ask("add_to_set&value=5");
  ask("increment_data&key=a0");
  const std::string before = snapshot();
  struct Case {
    const char* query;
    unsigned httpStatus;
  };
  // A query or value that can't be accepted gives 400, while a well-formed reference to a group or
  // candidate that doesn't exist gives 404. The groups are numbered 0 to 2, so id=3 is the first
  // one missing. 2147483648 and -2147483649 lie just outside 32 bits, while 0, -2 and 2001 are
  // readable numbers outside the clue range 1-2000. The value %37 would be a 7 if decoded, but is
  // refused as it stands.
  const Case cases[] = {
      {"", 400},
      {"key=STATUS", 400},
      {"&get_value&key=STATUS", 400},
      {"bogus", 400},
      {"GET_VALUE&key=STATUS", 400},
      {"get_value", 400},
      {"get_value&key=ITEMS_COLLECTED", 400},
      {"get_value&key=STATUS&key=STATUS", 400},
      {"get_value_hash&key=STATUS", 400},
      {"add_to_set", 400},
      {"add_to_set&value=", 400},
      {"add_to_set&value=abc", 400},
      {"add_to_set&value=7a", 400},
      {"add_to_set&value=1.5", 400},
      {"add_to_set&value= 7", 400},
      {"add_to_set&value=%37", 400},
      {"add_to_set&value=2147483648", 400},
      {"add_to_set&value=-2147483649", 400},
      {"add_to_set&value=0", 400},
      {"add_to_set&value=-2", 400},
      {"add_to_set&value=2001", 400},
      {"get_votes&id=", 400},
      {"get_votes&id=zero", 400},
      {"get_votes&id=99999999999", 400},
      {"get_votes&id=3", 404},
      {"get_votes&id=-1", 404},
      {"increment_data", 400},
      {"increment_data&key=", 404},
      {"increment_data&key=nobody", 404},
      {"increment_data&key=A0", 404},
      {"send_data&key=STATUS", 400},
      {"send_data&value=OK", 400},
      {"send_data&key=OTHER&value=OK", 400},
      {"send_data&key=STATUS&value=voting1", 400},
      {"send_data&key=STATUS&value=", 400},
      {"send_data&key=STATUS&value=OK&key2=x", 400},
      {"increment_data&key=a0&x&y", 400},
  };
  for (const auto& [query, httpStatus] : cases) {
    Answer answer = ask(query);
    EXPECT_EQ(answer.httpStatus, httpStatus) << query;
    json body = json::parse(answer.body);
    EXPECT_EQ(body["STATUS"], "ERROR") << query;
    EXPECT_FALSE(body["ERROR"].get<std::string>().empty()) << query;
  }
  EXPECT_EQ(snapshot(), before);
}

// A query with thousands of parameters is refused as such, not compared pair by pair.
TEST_F(ShowServiceTest, AQueryWithManyParametersIsRefused) {
  // The query starts with a valid vote, so a service that merely ignored the surplus parameters
  // would raise a0 to 1 and fail the last check.
  std::string query = "increment_data&key=a0";
  for (int i = 0; i < 1500; ++i) query += "&p" + std::to_string(i) + "=" + std::to_string(i);
  Answer answer = ask(query);
  EXPECT_EQ(answer.httpStatus, 400u);
  EXPECT_NE(json::parse(answer.body)["ERROR"].get<std::string>().find("too many parameters"), std::string::npos);
  EXPECT_EQ(askJson("get_votes&id=0")["VOTES"]["a0"], 0);
}

TEST_F(ShowServiceTest, OperatorOperationsOnlyFromOperatorAddresses) {
  const std::string before = snapshot();
  int refused = 0;
  // Walking the service's own table means that a newly added operator operation is tested too, and
  // the count below then has to be raised with it.
  for (const auto& operation : operations()) {
    std::string query(operation.name);
    // With complete parameters, the refusal can only come from the caller's address and not from a
    // malformed query.
    if (operation.name == "send_data") query += "&key=STATUS&value=VOTING2";
    if (operation.access != Access::Operator) continue;
    ++refused;
    Answer answer = ask(query, false);
    EXPECT_EQ(answer.httpStatus, 403u) << query;
    EXPECT_EQ(json::parse(answer.body)["STATUS"], "ERROR") << query;
  }
  EXPECT_EQ(refused, 5);  // write status, set and clear the wait flag, reset, add all clues
  EXPECT_EQ(snapshot(), before);
  // The audience's own operations stay open to everyone.
  for (auto query : {"get_value&key=STATUS", "get_value_hash&key=ITEMS_COLLECTED", "add_to_set&value=1",
                     "get_votes&id=0", "increment_data&key=a0", "inv_result"}) {
    EXPECT_EQ(json::parse(ask(query, false).body)["STATUS"], "OK") << query;
  }
}

TEST_F(ShowServiceTest, CollectedSetStopsGrowingAtItsBound) {
  // Fills the set with 1 up to kMaxClues. The fixture allows clues up to 2000, so the 1500 that
  // follows is a valid clue, and its 409 comes from the size of the set and not from the 400 for
  // unknown clues.
  for (std::size_t clue = 1; clue <= kMaxClues; ++clue) ask("add_to_set&value=" + std::to_string(clue));
  Answer full = ask("add_to_set&value=1500");
  EXPECT_EQ(full.httpStatus, 409u);
  EXPECT_EQ(json::parse(full.body)["STATUS"], "ERROR");
  EXPECT_EQ(askJson("add_to_set&value=7")["STATUS"], "OK");  // already there: no growth
  EXPECT_EQ(askJson("get_value_hash&key=ITEMS_COLLECTED")["ITEMS"].size(), kMaxClues);
}

// The show's own 44 clues: a phone flooding made-up numbers fills nothing, and real clues still go in.
TEST(ShowServiceClues, OnlyTheShowsCluesAreCollected) {
  VotingFile voting = VotingFile::parse(kVoting, "test");
  ClueSet clues = ClueSet::fromFolder(std::filesystem::path(ZEVARINTE_ASSET_DIR) / "Clues");
  MemoryStore store;
  ShowService service(store, voting, clues);
  auto ask = [&](const std::string& query) {
    Answer result{0, {}};
    service.handle(query, Caller{false}, [&](Answer answer) { result = std::move(answer); });
    return result;
  };
  // 45 is the first number past the last clue and 0 the one before the first. 2147483647 still
  // fits in 32 bits, so it has to be refused as an unknown clue rather than as an unreadable
  // number.
  for (int madeUp : {0, 45, 46, 100, 1000, 99999, -1, -44, 2147483647}) {
    Answer answer = ask("add_to_set&value=" + std::to_string(madeUp));
    EXPECT_EQ(answer.httpStatus, 400u) << madeUp;
    EXPECT_EQ(json::parse(answer.body)["STATUS"], "ERROR") << madeUp;
  }
  for (int madeUp = 1000; madeUp < 2000; ++madeUp) ask("add_to_set&value=" + std::to_string(madeUp));
  // The store is read directly here, past the service, so the check doesn't depend on how an
  // answer presents the clues.
  EXPECT_TRUE(store.clues().clues.empty());
  for (int clue : {7, 1, 44}) EXPECT_EQ(json::parse(ask("add_to_set&value=" + std::to_string(clue)).body)["STATUS"], "OK");
  EXPECT_EQ(store.clues().clues, (std::vector<std::int32_t>{7, 1, 44}));
}

// A store whose backend is gone: reads throw, writes report their failure.
class BrokenStore : public Store {
 public:
  std::string describe() const override { return "broken"; }
  std::string status() override { throw StoreError("backend down"); }
  ClueList clues() override { throw StoreError("backend down"); }
  std::vector<std::int64_t> counts(std::span<const std::string>) override { throw StoreError("backend down"); }
  std::vector<std::int64_t> voted(std::size_t) override { throw StoreError("backend down"); }
  // The failure is passed to done before apply returns, so the service's answer is there by the
  // time handle comes back to the test.
  void apply(Change, Done done) override { done(ChangeResult::failed("backend down")); }
};

// A store with a fault of its own: what it throws, or what odd text it holds.
class FaultyStore : public MemoryStore {
 public:
  // Must be set before status is called, since calling an empty std::function throws
  // std::bad_function_call. The other operations behave as in MemoryStore.
  std::function<std::string()> statusFault;
  std::string status() override { return statusFault(); }
};

TEST(ShowServiceFailure, AnythingAHandlerThrowsEndsThatRequestWithA500) {
  ServerLog::setQuiet(true);
  VotingFile voting = VotingFile::parse(kVoting, "test");
  ClueSet clues = ClueSet::parse("1-44");
  FaultyStore store;
  ShowService service(store, voting, clues);
  // The thrown 42 isn't derived from std::exception, so a handler that catches only that type
  // would miss it. The lambdas name their return type because one that only throws is deduced as
  // void and wouldn't fit std::function returning a string.
  const std::function<std::string()> faults[] = {
      []() -> std::string { throw std::logic_error("a bug"); },
      []() -> std::string { throw std::bad_alloc(); },
      []() -> std::string { throw 42; },
  };
  for (const auto& fault : faults) {
    store.statusFault = fault;
    // Counting the calls catches a request that is answered twice, for instance once by the
    // handler and once more by the error path.
    int replies = 0;
    Answer result{0, {}};
    service.handle("get_value&key=STATUS", Caller{false}, [&](Answer answer) {
      ++replies;
      result = std::move(answer);
    });
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(result.httpStatus, 500u);
    EXPECT_EQ(json::parse(result.body)["STATUS"], "ERROR");
  }
  // Text that is not UTF-8 is answered with replacement characters, not an exception.
  store.statusFault = [] { return std::string("VOTING\xff"); };
  Answer result{0, {}};
  service.handle("get_value&key=STATUS", Caller{false}, [&](Answer answer) { result = std::move(answer); });
  EXPECT_EQ(result.httpStatus, 200u);
  // The byte ff never occurs in valid UTF-8. The three bytes expected in its place are U+FFFD, the
  // replacement character, and the text before it is kept.
  EXPECT_EQ(json::parse(result.body)["VALUE"], "VOTING\xef\xbf\xbd");
  store.statusFault = [] { return std::string("OK"); };
  // Cleared before each new request. Otherwise the 200 left from the last one would pass the check
  // even if no answer came.
  result = {0, {}};
  service.handle("inv_result", Caller{false}, [&](Answer answer) { result = std::move(answer); });
  EXPECT_EQ(result.httpStatus, 200u);
  // The same for an answer built as a JSON tree.
  store.statusFault = [] { return std::string("VOTING\xff"); };
  result = {0, {}};
  service.handle("inv_result", Caller{false}, [&](Answer answer) { result = std::move(answer); });
  EXPECT_EQ(result.httpStatus, 200u);
  EXPECT_EQ(json::parse(result.body)["VALUE"], "VOTING\xef\xbf\xbd");
}

TEST(ShowServiceFailure, StoreFailureIsNeverReportedAsOk) {
  ServerLog::setQuiet(true);
  VotingFile voting = VotingFile::parse(kVoting, "test");
  BrokenStore store;
  ClueSet clues = ClueSet::parse("1-44");
  ShowService service(store, voting, clues);
  // The list mixes reads, which throw in this store, with writes, which report through the
  // callback, and both must end in the same 503. The parameters are valid and the caller is an
  // operator, so no query is turned away before it reaches the store.
  for (auto query : {"get_value&key=STATUS", "get_value_hash&key=ITEMS_COLLECTED", "add_to_set&value=1", "get_votes&id=0",
                     "increment_data&key=a0", "send_data&key=STATUS&value=OK", "set_wait_yes", "reset", "inv_result"}) {
    Answer result{0, {}};
    service.handle(query, Caller{true}, [&](Answer answer) { result = std::move(answer); });
    EXPECT_EQ(result.httpStatus, 503u) << query;
    json body = json::parse(result.body);
    EXPECT_EQ(body["STATUS"], "ERROR") << query;
    // The store's own message reaches the client unchanged, by either path.
    EXPECT_EQ(body["ERROR"], "backend down") << query;
  }
}

}  // namespace
}  // namespace zv::showserver
