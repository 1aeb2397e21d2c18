/*
 * Maps each operation name of the protocol to a handler and its required parameters. A handler
 * checks the values in its Request first. A read then takes what it needs from the store and
 * replies before returning, while a change goes through write(), which replies from the store's
 * callback. Handlers dereference their required parameters without testing them, so the caller
 * must first check the query against the operation's params. Access is only recorded in the table
 * and not tested by the handlers, so that check also belongs before the call.
 */
#include "showserver/OperationTable.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/Protocol.h"
#include "showserver/SeatTickets.h"
#include "showserver/WholeNumber.h"

namespace zv::showserver {
namespace {

using protocol::kItemsMember;
using protocol::kStatusKey;
using protocol::kValueMember;
using protocol::kVotesMember;
using protocol::kWaitMember;
constexpr std::string_view kItemsKey = protocol::kItemsCollectedKey;

Answer notDecimal(std::string_view name, std::string_view text) {
  return Answer::error(400, std::string(name) + " must be a decimal 32-bit integer, got '" + std::string(text) + "'");
}

Answer wrongKey(std::string_view expected, std::string_view got) {
  return Answer::error(400, "key must be " + std::string(expected) + ", got '" + std::string(got) + "'");
}

// Hands the change to the store; the answer goes out once the store has it.
void write(const Request& request, Change change, Reply reply, Answer success = Answer::ok()) {
  // The callback owns the reply and the success answer and captures nothing of the request, whose
  // members are references. It therefore stays valid even if the store calls it after the handler
  // has returned.
  request.store.apply(std::move(change), [reply = std::move(reply), success = std::move(success)](const ChangeResult& result) {
    switch (result.kind) {
      case ChangeResult::Kind::Stored:
        return reply(success);
      case ChangeResult::Kind::AlreadyCounted:
        // A repeated vote gets an answer of its own rather than the success answer, so a client
        // can tell that nothing was added.
        return reply(Answer::alreadyCounted());
      case ChangeResult::Kind::SetFull:
        return reply(Answer::error(409, "the collected set is full (" + std::to_string(kMaxClues) + " clues)"));
      case ChangeResult::Kind::Failed:
        return reply(Answer::storeFailure(result.error));
    }
  });
}

nlohmann::json wait(bool on) { return on ? protocol::kWaitYes : protocol::kWaitNo; }

void getValue(const Request& request, Reply reply) {
  auto key = *request.query.param("key");
  if (key != kStatusKey) return reply(wrongKey(kStatusKey, key));
  reply(Answer::value(request.store.status()));
}

void getValueHash(const Request& request, Reply reply) {
  auto key = *request.query.param("key");
  if (key != kItemsKey) return reply(wrongKey(kItemsKey, key));
  // The list and the wait flag come from one call, so no change can slip in between two separate
  // reads.
  auto list = request.store.clues();
  reply(Answer::ok({{kItemsMember, list.clues}, {kWaitMember, wait(list.wait)}}));
}

void addToSet(const Request& request, Reply reply) {
  auto text = *request.query.param("value");
  auto clue = wholeNumber<std::int32_t>(text);
  if (!clue) return reply(notDecimal("value", text));
  // Membership is checked here because the change carries only a number. Whether the clue was
  // already collected, or the set is full, is left to the store.
  if (!request.clues.contains(*clue)) {
    return reply(Answer::error(400, std::to_string(*clue) + " is not a clue of this show (" + request.clues.describe() + ")"));
  }
  write(request, Change::addClue(*clue), std::move(reply));
}

void getVotes(const Request& request, Reply reply) {
  auto text = *request.query.param("id");
  auto group = wholeNumber<std::int32_t>(text);
  if (!group) return reply(notDecimal("id", text));
  // Null means there is no such group, which is a 404. Text that is no number at all was already
  // refused with a 400.
  const auto* keys = request.voting.groupKeys(*group);
  if (!keys) {
    return reply(Answer::error(404, "no vote group " + std::to_string(*group) + " (there are " +
                                        std::to_string(request.voting.groupCount()) + ")"));
  }
  auto counts = request.store.counts(*keys);
  nlohmann::json votes = nlohmann::json::object();
  // The store must return one count per key in the order asked, since key and count are paired by
  // index alone.
  for (std::size_t i = 0; i < keys->size(); ++i) votes[(*keys)[i]] = counts[i];
  reply(Answer::ok({{kVotesMember, std::move(votes)}}));
}

void incrementData(const Request& request, Reply reply) {
  auto key = *request.query.param("key");
  // This comes first, so the groupOf calls below are made only with keys the voting file knows.
  if (!request.voting.hasKey(key)) return reply(Answer::error(404, "no vote counter '" + std::string(key) + "'"));
  // With seats in force the seat alone identifies the voter: the phone id is not consulted, and a
  // missing or unknown code ends in a 403.
  if (request.votes.seats) {
    auto seat = request.votes.seats->seatOf(request.caller.seat);
    if (!seat) {
      return reply(Answer::error(403, "this show counts one vote per seat: the vote needs the seat's code (" +
                                          std::string(protocol::kSeatHeader) + ")"));
    }
    // The prefix keeps seats apart from phone ids in the same set of voters: seat A12 votes as
    // "seat:A12", and a colon cannot occur in an id made of hexadecimal digits.
    return write(request, Change::vote(std::string(key), request.voting.groupOf(key), "seat:" + *seat), std::move(reply));
  }
  const std::string_view voter = request.caller.phone;
  // phoneIdOf gives an empty id both for a missing header and for a malformed one, so both cases
  // end up here.
  if (voter.empty()) {
    if (request.votes.needPhone) {
      return reply(Answer::error(400, "this show counts only votes that carry a phone id (" +
                                          std::string(protocol::kPhoneHeader) + ")"));
    }
    // Without a voter or group in the change there is nothing to recognise a repeat by, so this
    // form is used only when the policy does not ask for a phone.
    return write(request, Change::vote(std::string(key)), std::move(reply));
  }
  // The store decides whether this voter already counted in the key's group, and write() turns
  // that into the answer. Testing it here first would leave a gap between the test and the change.
  write(request, Change::vote(std::string(key), request.voting.groupOf(key), std::string(voter)), std::move(reply));
}

void getPresence(const Request& request, Reply reply) {
  auto voted = request.store.voted(request.voting.groupCount());
  nlohmann::json byGroup = nlohmann::json::object();
  // JSON member names are strings, so the group index is written in decimal: counts of 12 and 7
  // become {"0": 12, "1": 7}.
  for (std::size_t group = 0; group < voted.size(); ++group) byGroup[std::to_string(group)] = voted[group];
  reply(Answer::ok({{protocol::kPhonesMember, request.store.phonesOnline()}, {protocol::kVotedMember, std::move(byGroup)}}));
}

void sendData(const Request& request, Reply reply) {
  auto key = *request.query.param("key");
  if (key != kStatusKey) return reply(wrongKey(kStatusKey, key));
  auto value = *request.query.param("value");
  // Only status strings the protocol knows reach the store, so later readers of the status need
  // not handle free text.
  if (!protocol::IsStatusString(value)) return reply(Answer::error(400, "unknown status '" + std::string(value) + "'"));
  write(request, Change::setStatus(std::string(value)), std::move(reply));
}

void setWaitYes(const Request& request, Reply reply) { write(request, Change::setWait(true), std::move(reply)); }
void setWaitNo(const Request& request, Reply reply) { write(request, Change::setWait(false), std::move(reply)); }

// The answer is the constant start status, not one read back, so a change that follows at once
// cannot alter it. It is sent only if the store reports the reset as stored.
void reset(const Request& request, Reply reply) {
  // Read as a status answer by the test console, so it carries the status it leaves behind.
  write(request, Change::reset(), std::move(reply), Answer::value(kStartStatus));
}

void setAllItems(const Request& request, Reply reply) {
  write(request, Change::addAllClues(request.clues.numbers(kMaxClues)), std::move(reply));
}

void invResult(const Request& request, Reply reply) {
  const auto& keys = request.voting.allKeys();
  // Counts, clues and status are read in separate calls, in that order. A change landing in
  // between shows up only in the parts read after it.
  auto counts = request.store.counts(keys);
  nlohmann::json votes = nlohmann::json::object();
  for (std::size_t i = 0; i < keys.size(); ++i) votes[keys[i]] = counts[i];
  auto list = request.store.clues();
  reply(Answer::ok({{kValueMember, request.store.status()},
                    {kItemsMember, list.clues},
                    {kWaitMember, wait(list.wait)},
                    {kVotesMember, std::move(votes)}}));
}

constexpr Access kAnyone = Access::Anyone;
constexpr Access kOperator = Access::Operator;

// clang-format off
constexpr Operation kOperations[] = {
  // name             parameters         who        handler        what it does
  {"get_value",      {"key"},           kAnyone,   getValue,      "key=STATUS: the show status"},
  {"get_value_hash", {"key"},           kAnyone,   getValueHash,  "key=ITEMS_COLLECTED: collected clues and wait flag"},
  {"add_to_set",     {"value"},         kAnyone,   addToSet,      "a clue number joins the collected set (once)"},
  {"get_votes",      {"id"},            kAnyone,   getVotes,      "the counts of one vote group"},
  {"increment_data", {"key"},           kAnyone,   incrementData, "one vote for a counter key of the voting file"},
  {"inv_result",     {},                kAnyone,   invResult,     "status, clues, wait flag and every count"},
  {"get_presence",   {},                kAnyone,   getPresence,   "phones seen in the last 5 s, and phones counted per vote group"},
  {"send_data",      {"key", "value"},  kOperator, sendData,      "key=STATUS&value=S: write the show status"},
  {"set_wait_yes",   {},                kOperator, setWaitYes,    "set the wait flag"},
  {"set_wait_no",    {},                kOperator, setWaitNo,     "clear the wait flag"},
  {"reset",          {},                kOperator, reset,         "clear clues, counts and wait flag; status NOT_STARTED"},
  {"set_all_items",  {},                kOperator, setAllItems,   "add every clue of the show"},
};
// clang-format on

}  // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it.
std::span<const Operation> operations() { return kOperations; }

// Worked out once, on the first call; initialisation of a local static is thread-safe.
std::size_t mostParameters() {
  static const std::size_t most = [] {
    std::size_t result = 0;
    for (const auto& operation : kOperations) {
      // Every operation has room for two names and unused places are empty, so only filled ones
      // count: reset gives 0, get_value 1 and send_data 2, which makes the result 2.
      result = std::max<std::size_t>(result, std::count_if(operation.params.begin(), operation.params.end(),
                                                           [](std::string_view param) { return !param.empty(); }));
    }
    return result;
  }();
  return most;
}

// Matches the whole name, case included, and returns null for an unknown one. The pointer stays
// valid for the life of the program.
const Operation* findOperation(std::string_view name) {
  for (const auto& operation : kOperations) {
    if (operation.name == name) return &operation;
  }
  return nullptr;
}

}  // namespace zv::showserver
