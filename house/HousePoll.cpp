#include "house/HousePoll.h"

#include <string>

#include "engine/Log.h"
#include "engine/Waits.h"
#include "engine/World.h"
#include "server/Globals.h"
#include "server/ServerManager.h"

namespace zv {
namespace {

std::string urlOf(std::string_view query) { return Globals::SERVER_URL + "?" + std::string(query); }

}  // namespace

Routine HousePoll::Poll() {
  const std::uint64_t sequence = ++asked_;
  startRoutine(readState(sequence));
  startRoutine(readPresence(sequence));
  co_await WaitForSeconds{Globals::POLLING_TIME};
  startRoutine(Poll());
}

Routine HousePoll::readState(std::uint64_t sequence) {
  if (!Server) co_return;
  ServerQuery query = Server->ask(urlOf(protocol::kInvestigationResultQuery), AnswerLimit);
  if (query.sent()) co_await query.done;
  if (sequence < stateApplied_) co_return;  // a newer answer is already on show
  const ServerReply reply = query.reply();
  if (!reply.ok()) {
    if (reply.outcome == ServerReply::Outcome::Unreadable) Log::warning("House screen: answer not understood: " + reply.error);
    else if (!reply.reachedServer()) Log::warning("House screen: " + query.url() + ": " + (reply.error.empty() ? "no answer" : reply.error));
    link_.note(false, world().time());
    co_return;
  }
  stateApplied_ = sequence;
  link_.note(true, world().time());
  // One answer carries what three queries would: each part goes where its own answer would.
  for (RequestType part : {RequestType::Status, RequestType::Items, RequestType::GetVotes}) Server->apply(part, reply);
  if (onRead) onRead();
}

Routine HousePoll::readPresence(std::uint64_t sequence) {
  if (!Server) co_return;
  ServerQuery query = Server->ask(urlOf(protocol::kPresenceQuery), AnswerLimit);
  if (query.sent()) co_await query.done;
  if (sequence < presenceApplied_) co_return;
  const ServerReply reply = query.reply();
  // The server away: the picture stays as it was, count included, beside the notice.
  if (!reply.reachedServer()) co_return;
  presenceApplied_ = sequence;
  // An error (a server without the query) or an answer without the count: no count at all.
  presence_ = AudiencePresence::read(reply.body);
  if (onRead) onRead();
}

}  // namespace zv
