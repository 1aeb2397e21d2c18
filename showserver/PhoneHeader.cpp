/*
 * Reads the seat code and the phone id out of a request's headers. Both come back as views into
 * the request's own storage, so the request must outlive them and stay unchanged.
 */
#include "showserver/PhoneHeader.h"

#include <string>

#include "server/Protocol.h"
#include "showserver/LogThrottle.h"
#include "showserver/ServerLog.h"

namespace zv::showserver {

// The code is passed on unchecked; a missing header and an empty value look the same to the
// caller.
std::string_view seatCodeOf(const boost::beast::http::request<boost::beast::http::string_body>& request) {
  auto found = request.find(boost::beast::string_view(protocol::kSeatHeader.data(), protocol::kSeatHeader.size()));
  if (found == request.end()) return {};
  return {found->value().data(), found->value().size()};
}

std::string_view phoneIdOf(const boost::beast::http::request<boost::beast::http::string_body>& request,
                           std::string_view peer) {
  auto found = request.find(boost::beast::string_view(protocol::kPhoneHeader.data(), protocol::kPhoneHeader.size()));
  if (found == request.end()) return {};
  std::string_view value(found->value().data(), found->value().size());
  if (protocol::IsPhoneId(value)) return value;
  // One throttle serves all calls, so the limit holds across peers, not for each.
  static LogThrottle throttle;
  if (auto line = throttle.pass("a phone id that is not " + std::to_string(protocol::kPhoneIdLength) +
                                " lowercase hexadecimal digits (" + std::to_string(value.size()) + " bytes) from " +
                                std::string(peer) + ", taken as none")) {
    ServerLog::warning(*line);
  }
  return {};
}

}  // namespace zv::showserver
