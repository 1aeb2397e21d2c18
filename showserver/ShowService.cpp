/*
 * Takes a query from its text to its operation's handler. handle() notes the caller's phone as
 * present, then lets run() parse, look up, check and dispatch; what run() throws comes back to
 * handle() and becomes an error answer. Each check in run() that fails replies and returns, so a
 * handler starts only after they have all passed.
 */
#include "showserver/ShowService.h"

#include "showserver/LogThrottle.h"
#include "showserver/OperationTable.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {

// Whatever one request throws ends that request only: an error answer, and a line in the log.
void ShowService::handle(std::string_view queryText, Caller caller, Reply reply) {
  // One throttle for the whole process, shared by all calls and all instances.
  static LogThrottle throttle;
  auto fail = [&](std::string_view what) {
    std::string query(queryText.substr(0, 200));
    if (auto line = throttle.pass("request '" + query + "' failed: " + std::string(what))) ServerLog::error(*line);
    reply(Answer::error(500, "internal error: " + std::string(what)));
  };
  try {
    // Done before parsing, so a phone whose query is then refused still counts as seen.
    if (!caller.phone.empty()) store_.presence().seen(caller.phone, PhonePresence::Clock::now());
    run(queryText, caller, reply);
  } catch (const StoreError& failure) {
    // A store failure gets its own kind of answer and bypasses the throttled log line.
    reply(Answer::storeFailure(failure.what()));
  } catch (const std::exception& failure) {
    fail(failure.what());
  } catch (...) {
    fail("unknown exception");
  }
}

void ShowService::run(std::string_view queryText, Caller caller, const Reply& reply) {
  std::string error;
  auto query = Query::parse(queryText, error, mostParameters());
  if (!query) return reply(Answer::error(400, error));
  const Operation* operation = findOperation(query->operation());
  if (!operation) return reply(Answer::error(400, "unknown operation '" + query->operation() + "'"));
  // Access comes before the parameter check, so a caller without the right gets 403 and is not
  // told which parameters are missing.
  if (operation->access == Access::Operator && !caller.operatorAddress) {
    return reply(Answer::error(403, "'" + query->operation() + "' is for the operator's addresses only"));
  }
  // A web page of another site open in the operator's browser must not run the show.
  if (operation->access == Access::Operator && caller.foreignPage) {
    return reply(Answer::error(403, "'" + query->operation() + "' is refused from a web page of another site"));
  }
  for (auto param : operation->params) {
    if (!param.empty() && !query->param(param)) {
      return reply(Answer::error(400, "missing parameter '" + std::string(param) + "' for " + query->operation()));
    }
  }
  operation->handler(Request{*query, store_, voting_, clues_, caller, votes_}, reply);
}

}  // namespace zv::showserver
