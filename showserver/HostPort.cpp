/*
 * Splits an address text into a host and an optional port. Brackets are stripped in parsing and
 * put back by urlHost, so the stored host is bare. Malformed input throws with the offending text
 * quoted.
 */
#include "showserver/HostPort.h"

#include <stdexcept>

#include "showserver/WholeNumber.h"

namespace zv::showserver {
namespace {

std::uint16_t parsePort(std::string_view text) {
  auto value = wholeNumber<unsigned>(text);
  if (!value || *value > 65535) throw std::invalid_argument("bad port '" + std::string(text) + "'");
  return static_cast<std::uint16_t>(*value);
}

}  // namespace

HostPort HostPort::parse(std::string_view text) {
  HostPort result;
  std::string_view rest;
  if (text.starts_with('[')) {
    auto close = text.find(']');
    if (close == std::string_view::npos) throw std::invalid_argument("missing ']' in '" + std::string(text) + "'");
    result.host = std::string(text.substr(1, close - 1));
    rest = text.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) throw std::invalid_argument("unexpected text after ']' in '" + std::string(text) + "'");
  } else {
    auto colon = text.find(':');
    // A second colon without brackets is refused, since in ::1:80 the port could not be told from
    // the address.
    if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) {
      throw std::invalid_argument("write IPv6 addresses in brackets: '[" + std::string(text) + "]'");
    }
    result.host = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) rest = text.substr(colon);
  }
  // In both branches a non-empty rest begins with the colon, so dropping one character leaves the
  // port.
  if (!rest.empty()) result.port = parsePort(rest.substr(1));
  return result;
}

std::string HostPort::urlHost() const {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

}  // namespace zv::showserver
