/*
 * Carries requests to the server and writes the answers into ServerData, in two ways. Plain
 * requests go through send and GetRequest and are tried once; clues and votes of a running phase
 * go through deliver and Deliver, stay in deliveries_ and are repeated. The two meet in the status
 * answer, which first drops the deliveries whose moment has passed and then starts those that are
 * due. Other code runs while a routine waits for its query, so a delivery is carried across the
 * wait by its id and looked up again, not by pointer.
 */
#include "server/ServerManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "server/DeliveryFile.h"
#include "server/Globals.h"
#include "server/JsonResponse.h"
#include "server/SeatTicket.h"
#include "server/VoteCounts.h"

namespace zv {

void ServerManager::Start() {
  // Silence is counted from the start of the scene. With lastHeard_ still 0 and a world time of
  // 50, the first Update of a polling scene would report the server unreachable at once.
  lastHeard_ = world().time();
  loadDeliveries();
  if (PollOnStart) startRoutine(Poll());
}

void ServerManager::Update() {
  followConnection();
  retryDueDeliveries();
}

void ServerManager::heardFromServer() { lastHeard_ = world().time(); }

void ServerManager::followConnection() {
  if (!PollOnStart || !ServerData) return;
  const bool unreachable = world().time() - lastHeard_ > kSilenceBeforeUnreachable;
  // Only a change gets past this line, so a loss or a return is logged once and not at every
  // Update.
  if (unreachable == ServerData->ServerUnreachable) return;
  ServerData->ServerUnreachable = unreachable;
  if (unreachable) {
    Log::warning("The server has not answered for " + std::to_string(static_cast<int>(kSilenceBeforeUnreachable)) +
                 " s; trying on");
  } else {
    Log::info("The server answers again");
  }
}

// A cycle waits for the time to pass, not for the answer. Slow status queries can therefore
// overlap, and their sequence numbers decide which answers still count.
Routine ServerManager::Poll() {
  OnServerStatusRequest();
  co_await WaitForSeconds{Globals::POLLING_TIME};
  startRoutine(Poll());
}

void ServerManager::send(std::string_view query, RequestType requestType) {
  startRoutine(GetRequest(Globals::SERVER_URL + "?" + std::string(query), requestType));
}

void ServerManager::OnServerStatusRequest() { send(protocol::kStatusQuery, RequestType::Status); }
void ServerManager::OnServerItemsRequest() { send(protocol::kItemsQuery, RequestType::Items); }
void ServerManager::OnServerItemAcquired(std::int32_t itemId) {
  const ServerStatus now = ServerData ? ServerData->ServerStatus : ServerStatus::NotStarted;
  if (now != ServerStatus::Investigation1 && now != ServerStatus::Investigation2) {
    // Outside an investigation a clue has no moment to be delivered in: sent once, as asked.
    send(std::string(protocol::kAddClueQuery) + std::to_string(itemId), RequestType::ItemSent);
    return;
  }
  Delivery clue;
  clue.kind = Delivery::Kind::Clue;
  clue.value = std::to_string(itemId);
  clue.moment = now;
  deliver(std::move(clue));
}
void ServerManager::OnServerVotesRequest(std::int32_t groupId) {
  send(std::string(protocol::kVoteCountsQuery) + std::to_string(groupId), RequestType::GetVotes);
}
void ServerManager::OnServerVoteForName(const std::string& dbField) {
  // Without ServerData the status counts as NotStarted. The unchecked use of ServerData further
  // down rests on that status having no voting group.
  const ServerStatus now = ServerData ? ServerData->ServerStatus : ServerStatus::NotStarted;
  const std::optional<int> group = votingGroupFor(now);
  if (!group) {
    send(std::string(protocol::kVoteQuery) + protocol::encodeQueryValue(dbField), RequestType::SetVote);
    return;
  }
  Delivery vote;
  vote.kind = Delivery::Kind::Vote;
  vote.value = dbField;
  vote.group = *group;
  vote.moment = now;
  ServerData->OwnVotes[*group] = {dbField, OwnVote::Delivery::Sending};
  deliver(std::move(vote));
}
void ServerManager::OnServerChangeStatus(const std::string& newStatus) {
  send(std::string(protocol::kWriteStatusQuery) + protocol::encodeQueryValue(newStatus), RequestType::SetStatus);
}
void ServerManager::OnServerStartWaitingForAudio() { send(protocol::kSetWaitQuery, RequestType::Wait); }
void ServerManager::OnServerStopWaitingForAudio() { send(protocol::kClearWaitQuery, RequestType::Wait); }
void ServerManager::OnServerReset() { send(protocol::kResetQuery, RequestType::Reset); }
void ServerManager::OnServerAddAllItems() { send(protocol::kAddAllCluesQuery, RequestType::ItemSent); }
void ServerManager::OnServerRequest(const std::string& request) {
  // Numbered and applied as a status query whatever the URL asks, so it shares the sequence
  // numbers of the poll.
  startRoutine(GetRequest(request, RequestType::Status));
}

ServerQuery ServerManager::ask(std::string uri, double limitSeconds) {
  std::vector<HttpHeader> headers;
  if (!PhoneId.empty()) headers.push_back({std::string(protocol::kPhoneHeader), PhoneId});
  if (!SeatCode.empty()) headers.push_back({std::string(protocol::kSeatHeader), SeatCode});
  return ServerQuery(world(), std::move(uri), limitSeconds, std::move(headers));
}

// The URL is taken by value so that it lives in the coroutine's own frame; send passes a
// temporary, and a reference to it would dangle after the first suspension.
Routine ServerManager::GetRequest(std::string uri, RequestType requestType) {
  const bool items = requestType == RequestType::Items;
  if (items) raise(OnServerStartLoading);
  // The number is taken when the query is sent, not when it is answered. If status queries 5 and 6
  // are both out and 6 is answered first, applied becomes 6 and the late answer to 5 is dropped,
  // since 5 <= 6.
  const Sequence sequence = ++sent(requestType);
  ServerQuery query = ask(std::move(uri));
  // An unsent query has nothing to wait for; reply() then gives NotSent, which is handled below
  // like the other failures.
  if (query.sent()) co_await query.done;
  const ServerReply reply = query.reply();
  if (reply.reachedServer()) heardFromServer();
  if (reply.outcome == ServerReply::Outcome::NotSent) {
    Log::error("ServerManager: " + reply.error + "; " + query.url() + " not sent");
    raise(OnServerRequestError);
  } else if (reply.outcome == ServerReply::Outcome::TransportError) {
    Log::warning("ServerManager: " + query.url() + " failed: " + reply.error);
    raise(OnServerRequestError);
  } else {
    applyAnswer(requestType, reply, sequence);
  }
  // Reached whatever the outcome above, so that a loading display started for this request is also
  // ended after a failure.
  if (items) raise(OnServerEndLoading);
}

void ServerManager::ProcessResponseData(RequestType requestType, const std::string& response) {
  apply(requestType, ServerReply::read(response));
}

// Once such an answer is applied, queries of this kind that were already in flight are older than
// it, and their answers are dropped when they arrive.
void ServerManager::apply(RequestType requestType, const ServerReply& reply) {
  // An answer handed in from outside counts as the newest of its kind.
  applyAnswer(requestType, reply, ++sent(requestType));
}

void ServerManager::applyAnswer(RequestType requestType, const ServerReply& reply, Sequence sequence) {
  if (reply.outcome == ServerReply::Outcome::Unreadable) {
    Log::warning("ServerManager: answer not understood: " + reply.error);
    return;
  }
  // Returning before the applied number is touched means that a status answer that is not ok never
  // counts as the fresh status that waiting deliveries need.
  if (!reply.ok()) return;
  const JsonResponse& answer = *reply.json;
  // Only these answers carry something to learn; the others are dropped.
  if (requestType != RequestType::GetVotes && requestType != RequestType::Items && requestType != RequestType::Status)
    return;
  if (!ServerData) {
    Log::error("ServerManager has no ServerData to write the answer into");
    return;
  }
  // Overtaken: a newer query of this kind has been answered already, and its answer stands.
  if (sequence <= applied(requestType)) return;
  // Set before applyStatus runs, because the retryDueDeliveries it calls reads this number to
  // learn that a fresh status has come.
  applied(requestType) = sequence;
  if (requestType == RequestType::GetVotes) applyVotes(answer);
  if (requestType == RequestType::Items) applyItems(answer);
  if (requestType == RequestType::Status) applyStatus(answer, sequence);
}

void ServerManager::applyVotes(const JsonResponse& answer) {
  // A key may belong to options of several groups: each of them gets the count.
  for (auto& group : ServerData->VotingGroup) takeCounts(group, groupCounts(answer, group));
}

void ServerManager::applyItems(const JsonResponse& answer) {
  ServerData->InvestigationItems = answer.ITEMS;
  raise(OnServerItemsRequestSuccessful);
  ServerData->Wait = answer.WAIT == protocol::kWaitYes;
}

void ServerManager::applyStatus(const JsonResponse& answer, Sequence sequence) {
  ServerStatus status = StringToEnum(answer.VALUE);
  const bool changed = status != ServerData->ServerStatus;
  ServerData->ServerStatus = status;
  // The show starts over (a reset, the next performance): this phone's votes are of the last one.
  if (changed && status == ServerStatus::NotStarted) ServerData->OwnVotes.clear();
  // Before the announcement, so that whoever reacts to it sees which votes could not be counted.
  dropPassedDeliveries(sequence);
  if (changed) raise(OnServerStatusChanged);
  if (!ServerData) return;  // a listener may have ended the scene
  retryDueDeliveries();
}

// --- Deliveries ---

void ServerManager::deliver(Delivery delivery) {
  delivery.id = ++lastDeliveryId_;
  const std::uint64_t id = delivery.id;
  deliveries_.push_back(std::move(delivery));
  // Saved before the first attempt, so that a restart while the request is under way still finds
  // it in the settings.
  saveDeliveries();
  startRoutine(Deliver(id));
}

// Gives null once the delivery is gone. The pointer holds only until deliveries_ next grows or
// shrinks, so look it up again after a co_await or anything that may add or erase an entry.
Delivery* ServerManager::findDelivery(std::uint64_t id) {
  auto at = std::find_if(deliveries_.begin(), deliveries_.end(), [id](const Delivery& d) { return d.id == id; });
  return at == deliveries_.end() ? nullptr : &*at;
}

Routine ServerManager::Deliver(std::uint64_t id) {
  Delivery* delivery = findDelivery(id);
  if (!delivery) co_return;
  // While this is set, dropPassedDeliveries and retryDueDeliveries pass the entry over, so it is
  // neither sent twice at once nor given up before its answer is read.
  delivery->inFlight = true;
  ServerQuery query = ask(Globals::SERVER_URL + "?" + delivery->query(), kDeliveryAttemptLimit);
  if (query.sent()) co_await query.done;
  const ServerReply reply = query.reply();
  if (reply.reachedServer()) heardFromServer();
  // The wait let other code change deliveries_, so the pointer from before it is not used again;
  // each step from here looks the id up anew.
  if (!findDelivery(id)) co_return;
  findDelivery(id)->inFlight = false;
  if (reply.ok()) {
    delivered(id);
  } else if (reply.outcome == ServerReply::Outcome::Answered && reply.httpStatus == 403 &&
             findDelivery(id)->kind == Delivery::Kind::Vote) {
    // The one refusal of a phone's vote: the show counts one vote per seat.
    waitForSeat(id);
  } else if (reply.outcome == ServerReply::Outcome::Answered && reply.httpStatus < 500) {
    // Refused for good (no such clue or key, the set is full): sending it again changes nothing.
    undelivered(id, "refused by the server (HTTP " + std::to_string(reply.httpStatus) + ")");
  } else {
    // What is left may succeed later: nothing sent, no answer, a body not understood, or an answer
    // with a status of 500 or more. So a 404 ends the delivery above, while a 503 comes here. The
    // 403 of a vote has to be tested before the general refusal, which would otherwise drop the
    // vote.
    failedAttempt(id, reply);
  }
}

void ServerManager::delivered(std::uint64_t id) {
  Delivery* delivery = findDelivery(id);
  Log::info(delivery->describe() + (delivery->kind == Delivery::Kind::Vote ? " counted" : " delivered"));
  if (delivery->kind == Delivery::Kind::Vote && ServerData) {
    ServerData->OwnVotes[delivery->group] = {delivery->value, OwnVote::Delivery::Counted};
  }
  // Erased last, since the pointer used above refers to this entry.
  std::erase_if(deliveries_, [id](const Delivery& d) { return d.id == id; });
  saveDeliveries();
}

void ServerManager::undelivered(std::uint64_t id, const std::string& why) {
  // A copy, because the entry is erased before its fields are logged and announced. A listener to
  // the event thus finds the vote already gone from pendingDeliveries.
  const Delivery delivery = *findDelivery(id);
  std::erase_if(deliveries_, [id](const Delivery& d) { return d.id == id; });
  saveDeliveries();
  Log::warning(delivery.describe() + " not delivered: " + why);
  if (delivery.kind != Delivery::Kind::Vote || !ServerData) return;
  ServerData->OwnVotes[delivery.group] = {delivery.value, OwnVote::Delivery::Undelivered};
  if (OnServerVoteUndelivered) OnServerVoteUndelivered->Raise(delivery.group);
}

void ServerManager::failedAttempt(std::uint64_t id, const ServerReply& reply) {
  Delivery* delivery = findDelivery(id);
  delivery->failures += 1;
  // The earliest time for the next attempt, not a fixed one: retryDueDeliveries also waits for a
  // fresh status.
  delivery->nextAttempt = world().time() + Delivery::backOff(delivery->failures);
  // Marks which status answers are too old to tell whether the moment still lasts. If 12 status
  // queries were sent by now, the answer to number 12 does not count (12 <= 12), and the answer to
  // number 13 does.
  delivery->statusQueriesBefore = sent(RequestType::Status);
  std::string why = reply.error;
  if (reply.outcome == ServerReply::Outcome::NoAnswer) why = "no answer";
  if (why.empty()) why = "answer not understood (HTTP " + std::to_string(reply.httpStatus) + ")";
  Log::warning(Globals::SERVER_URL + "?" + delivery->query() + " failed: " + why + "; sent again once the server answers");
  if (reply.outcome == ServerReply::Outcome::TransportError || reply.outcome == ServerReply::Outcome::NotSent) {
    raise(OnServerRequestError);
  }
}

void ServerManager::waitForSeat(std::uint64_t id) {
  Delivery* delivery = findDelivery(id);
  // Remembered here because SeatCode is cleared below, and the vote's new state depends on whether
  // a code was sent or none was there.
  const bool codeRefused = !SeatCode.empty();
  delivery->waitsForSeat = true;
  delivery->failures = std::max(delivery->failures, 1);  // dropped like a retry once its moment passes
  delivery->statusQueriesBefore = sent(RequestType::Status);
  if (codeRefused) {
    Log::warning("seat code of seat " + SeatTicket::SeatOf(SeatCode) + " refused by the server; " +
                 delivery->describe() + " waits for the seat's code scanned again");
    SeatCode.clear();
    // Removed from the settings too, so that SeatTicket::Of does not bring the refused code back
    // later.
    if (auto* settings = world().service<Settings>()) SeatTicket::Forget(*settings);
  } else {
    Log::info("the show counts one vote per seat: " + delivery->describe() + " waits for the seat's code");
  }
  if (ServerData) {
    ServerData->OwnVotes[delivery->group] = {
        delivery->value, codeRefused ? OwnVote::Delivery::SeatRefused : OwnVote::Delivery::SeatNeeded};
  }
}

void ServerManager::OnSeatScanned(const std::string& code) {
  if (!SeatTicket::IsSeatCode(code)) {
    Log::warning("ServerManager: not a seat code; ignored");
    return;
  }
  SeatCode = code;
  if (auto* settings = world().service<Settings>()) SeatTicket::Keep(*settings, code);
  Log::info("seat code of seat " + SeatTicket::SeatOf(code) + " scanned");
  // Ids are gathered first and the routines started after the loop, so that nothing they do to
  // deliveries_ can upset the iteration.
  std::vector<std::uint64_t> waiting;
  for (Delivery& delivery : deliveries_) {
    if (!delivery.waitsForSeat) continue;
    // With the flag cleared, the vote is open to the ordinary retries again should this next
    // attempt fail.
    delivery.waitsForSeat = false;
    if (ServerData) ServerData->OwnVotes[delivery.group] = {delivery.value, OwnVote::Delivery::Sending};
    waiting.push_back(delivery.id);
  }
  for (std::uint64_t id : waiting) startRoutine(Deliver(id));
}

// A delivery waiting to be sent again whose moment a fresh status answer no longer shows.
void ServerManager::dropPassedDeliveries(Sequence statusAnswer) {
  // undelivered erases from deliveries_, so the ids are collected before any is dropped. Each is
  // then looked up again, as a listener to the undelivered event may have changed the list in
  // between.
  std::vector<std::uint64_t> passed;
  for (const Delivery& delivery : deliveries_) {
    // Votes waiting for a seat code are not passed over here, unlike in retryDueDeliveries: they
    // too end when their voting does.
    if (delivery.inFlight || !delivery.isRetry() || statusAnswer <= delivery.statusQueriesBefore) continue;
    if (delivery.moment != ServerData->ServerStatus) passed.push_back(delivery.id);
  }
  for (std::uint64_t id : passed) {
    if (const Delivery* delivery = findDelivery(id)) {
      undelivered(id, protocol::EnumToString(delivery->moment) + " is over");
    }
  }
}

// Called at every Update and after each applied status, so a retry starts at whichever comes first
// once all conditions hold. A clue that fails for the first time at 20.0 s, with 40 status queries
// sent, goes out again from 21.0 s on, provided the answer to query 41 or a later one has been
// applied and still shows its moment.
void ServerManager::retryDueDeliveries() {
  if (!ServerData) return;
  std::vector<std::uint64_t> due;
  for (const Delivery& delivery : deliveries_) {
    if (delivery.inFlight || !delivery.isRetry() || delivery.waitsForSeat) continue;
    if (applied(RequestType::Status) <= delivery.statusQueriesBefore) continue;  // no fresh status yet
    if (delivery.moment != ServerData->ServerStatus || world().time() < delivery.nextAttempt) continue;
    due.push_back(delivery.id);
  }
  for (std::uint64_t id : due) startRoutine(Deliver(id));
}

// Only fills the list and sends nothing; the kept requests leave through retryDueDeliveries. They
// get new ids because the counter starts from 0 in each run.
void ServerManager::loadDeliveries() {
  auto* settings = world().service<Settings>();
  if (!settings) return;
  for (Delivery delivery : DeliveryFile::load(*settings)) {
    delivery.id = ++lastDeliveryId_;
    delivery.failures = 1;  // sent before the restart, unanswered: a retry, after a fresh status
    Log::info(delivery.describe() + " kept from the last run; sent again once the server answers");
    if (delivery.kind == Delivery::Kind::Vote && ServerData) {
      // Shows the vote as under way again, since OwnVotes is otherwise filled only when a vote is
      // cast or its delivery changes state.
      ServerData->OwnVotes[delivery.group] = {delivery.value, OwnVote::Delivery::Sending};
    }
    deliveries_.push_back(std::move(delivery));
  }
}

void ServerManager::saveDeliveries() {
  if (auto* settings = world().service<Settings>()) {
    try {
      DeliveryFile::save(*settings, deliveries_);
    } catch (const std::exception& failure) {
      // A failed save is logged and goes no further: the deliveries stay in memory and are still
      // sent during this run.
      Log::warning(std::string("The requests waiting to be sent cannot be kept: ") + failure.what());
    }
  }
}

}  // namespace zv
