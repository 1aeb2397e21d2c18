#include "showserver/Answer.h"

#include <nlohmann/json.hpp>

#include "server/Protocol.h"
#include "showserver/LogThrottle.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {

namespace {

// "NAME": written out without a JSON tree.
std::string memberName(std::string_view name) { return "\"" + std::string(name) + "\":"; }

}  // namespace

Answer Answer::ok() {
  static const std::string body = "{" + memberName(protocol::kStatusMember) + "\"" + std::string(protocol::kOk) + "\"}";
  return {200, body};
}

Answer Answer::ok(nlohmann::json members) {
  members[protocol::kStatusMember] = protocol::kOk;
  // Text from a store (Redis is shared) may not be valid UTF-8: replaced, never a throw.
  return {200, members.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Answer Answer::alreadyCounted() {
  static const std::string body = "{" + memberName(protocol::kStatusMember) + "\"" + std::string(protocol::kOk) + "\"," +
                                  memberName(protocol::kAlreadyCountedMember) + "\"" +
                                  std::string(protocol::kAlreadyCountedYes) + "\"}";
  return {200, body};
}

Answer Answer::value(std::string_view value) {
  // The busiest answer of all (every phone, every second): built without a JSON tree.
  static const std::string start =
      "{" + memberName(protocol::kStatusMember) + "\"" + std::string(protocol::kOk) + "\"," + memberName(protocol::kValueMember);
  std::string body = start;
  body += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  body += '}';
  return {200, std::move(body)};
}

Answer Answer::error(unsigned httpStatus, std::string_view message) {
  nlohmann::json members{{protocol::kStatusMember, protocol::kNotOk}, {protocol::kErrorMember, message}};
  return {httpStatus, members.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Answer Answer::storeFailure(std::string_view message) {
  static LogThrottle throttle;
  if (auto line = throttle.pass("store: " + std::string(message))) ServerLog::error(*line);
  return error(503, message);
}

}  // namespace zv::showserver
