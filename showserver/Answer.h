#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace zv::showserver {

// The JSON answer to one request, with its HTTP status code.
struct Answer {
  unsigned httpStatus = 200;
  std::string body;

  static Answer ok();                                // {"STATUS":"OK"}
  static Answer ok(nlohmann::json members);          // the members plus "STATUS":"OK"
  static Answer value(std::string_view value);       // {"STATUS":"OK","VALUE":...}
  static Answer alreadyCounted();                    // "OK", and that nothing changed for it
  static Answer error(unsigned httpStatus, std::string_view message);  // "STATUS":"ERROR" and why
  // 503 for a store that failed; also logged, at most one line a second during an outage.
  static Answer storeFailure(std::string_view message);
};

using Reply = std::function<void(Answer)>;

}  // namespace zv::showserver
