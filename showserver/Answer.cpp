#include "showserver/Answer.h"

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>

#include "server/Protocol.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {

Answer Answer::ok() { return {200, R"({"STATUS":"OK"})"}; }

Answer Answer::ok(nlohmann::json members) {
  members["STATUS"] = protocol::kOk;
  return {200, members.dump()};
}

Answer Answer::value(std::string_view value) {
  // The busiest answer of all (every phone, every second): built without a JSON tree.
  std::string body = R"({"STATUS":"OK","VALUE":)";
  body += nlohmann::json(value).dump();
  body += '}';
  return {200, std::move(body)};
}

Answer Answer::error(unsigned httpStatus, std::string_view message) {
  nlohmann::json members{{"STATUS", "ERROR"}, {"ERROR", message}};
  return {httpStatus, members.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Answer Answer::storeFailure(std::string_view message) {
  static std::atomic<std::int64_t> lastSecond{-1};
  static std::atomic<std::int64_t> unlogged{0};
  using namespace std::chrono;
  std::int64_t now = duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
  std::int64_t last = lastSecond.load();
  if (now != last && lastSecond.compare_exchange_strong(last, now)) {
    auto more = unlogged.exchange(0);
    ServerLog::error("store: " + std::string(message) + (more ? " (" + std::to_string(more) + " more since)" : ""));
  } else {
    ++unlogged;
  }
  return error(503, message);
}

}  // namespace zv::showserver
