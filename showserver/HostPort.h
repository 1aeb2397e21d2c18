#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::showserver {

// "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT", as in URLs and --listen.
struct HostPort {
  std::string host;
  std::optional<std::uint16_t> port;

  static HostPort parse(std::string_view text);  // throws std::invalid_argument
  // The host as it goes into a URL: IPv6 addresses in brackets.
  std::string urlHost() const;
};

}  // namespace zv::showserver
