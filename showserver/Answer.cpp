#include "showserver/Answer.h"

#include <nlohmann/json.hpp>

#include "server/Protocol.h"
#include "showserver/LogThrottle.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {

Answer Answer::ok() { return {200, R"({"STATUS":"OK"})"}; }

Answer Answer::ok(nlohmann::json members) {
  members["STATUS"] = protocol::kOk;
  // Text from a store (Redis is shared) may not be valid UTF-8: replaced, never a throw.
  return {200, members.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Answer Answer::value(std::string_view value) {
  // The busiest answer of all (every phone, every second): built without a JSON tree.
  std::string body = R"({"STATUS":"OK","VALUE":)";
  body += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  body += '}';
  return {200, std::move(body)};
}

Answer Answer::error(unsigned httpStatus, std::string_view message) {
  nlohmann::json members{{"STATUS", "ERROR"}, {"ERROR", message}};
  return {httpStatus, members.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Answer Answer::storeFailure(std::string_view message) {
  static LogThrottle throttle;
  if (auto line = throttle.pass("store: " + std::string(message))) ServerLog::error(*line);
  return error(503, message);
}

}  // namespace zv::showserver
