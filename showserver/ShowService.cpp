#include "showserver/ShowService.h"

#include "showserver/OperationTable.h"

namespace zv::showserver {

void ShowService::handle(std::string_view queryText, bool fromOperator, Reply reply) {
  std::string error;
  auto query = Query::parse(queryText, error);
  if (!query) return reply(Answer::error(400, error));
  const Operation* operation = findOperation(query->operation());
  if (!operation) return reply(Answer::error(400, "unknown operation '" + query->operation() + "'"));
  if (operation->access == Access::Operator && !fromOperator) {
    return reply(Answer::error(403, "'" + query->operation() + "' is for the operator's addresses only"));
  }
  for (auto param : operation->params) {
    if (!param.empty() && !query->param(param)) {
      return reply(Answer::error(400, "missing parameter '" + std::string(param) + "' for " + query->operation()));
    }
  }
  try {
    operation->handler(Request{*query, store_, voting_, clues_}, reply);
  } catch (const StoreError& failure) {
    reply(Answer::storeFailure(failure.what()));
  }
}

}  // namespace zv::showserver
