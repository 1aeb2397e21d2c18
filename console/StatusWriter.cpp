#include "console/StatusWriter.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "server/Globals.h"
#include "server/Protocol.h"
#include "server/ServerManager.h"

namespace zv {
namespace {

// Enough of an answer to tell what it was, not a whole error page in the log.
std::string shortened(const std::string& text) { return text.size() > 120 ? text.substr(0, 120) + "..." : text; }

}  // namespace

void StatusWriter::OnServerChangeStatus(const std::string& newStatus) { startRoutine(write(newStatus)); }

Routine StatusWriter::write(std::string status) {
  if (!Server) {
    Log::error("Status " + status + " not written: the console has no server manager");
    co_return;
  }
  ServerQuery query = Server->ask(
      Globals::SERVER_URL + "?" + std::string(protocol::kWriteStatusQuery) + protocol::encodeQueryValue(status),
      AnswerLimit);
  co_await query.done;
  const ServerReply reply = query.reply();
  using Outcome = ServerReply::Outcome;
  if (!reply.reachedServer()) {
    // Not an answer: the server light tells of an unreachable or hung server.
    Log::warning("Status " + status + " not written: " +
                 (reply.outcome == Outcome::NoAnswer ? std::string("no answer") : reply.error));
  } else if (reply.outcome == Outcome::Unreadable) {
    refused(status, "answer not understood: " + reply.error);
  } else if (!reply.ok()) {
    refused(status, "answer " + shortened(reply.body));
  } else {
    refusal_.reset();
  }
}

void StatusWriter::refused(const std::string& status, const std::string& why) {
  Log::error("The server refused the status " + status + " (" + why + ")");
  refusal_ = Refusal{status, why, world().time()};
}

}  // namespace zv
