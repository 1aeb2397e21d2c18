#pragma once
#include <chrono>
#include <cstddef>

namespace zv {

// The two safeguards of a real transport (libcurl's or the browser's). A server that accepts the
// connection and never answers must not hold one more open request every second for the whole
// show: past requestLimit a request is a transport failure. Bigger answers than maxBodyBytes are
// cut off as transport failures rather than filling the memory.
struct HttpTransportLimits {
  static constexpr std::chrono::milliseconds kRequestLimit{30'000};
  static constexpr std::size_t kMaxBodyBytes = 64u << 20;

  std::chrono::milliseconds requestLimit = kRequestLimit;
  std::size_t maxBodyBytes = kMaxBodyBytes;
};

}  // namespace zv
