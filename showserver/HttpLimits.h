#pragma once
#include <chrono>
#include <cstddef>

namespace zv::showserver {

// What one connection may cost the server. A request is a GET with a short query, so the limits
// are far above any real request and far below anything that could hurt.
struct HttpLimits {
  std::size_t headerBytes = 8 * 1024;
  std::size_t bodyBytes = 1024;
  // A keep-alive connection with no request for this long is closed (also ends slow senders).
  std::chrono::seconds idle{60};

  // The most one connection's read buffer may hold: a whole request and a little slack for chunk
  // framing. Chunk extensions and trailers count against it, so they cannot grow it either.
  std::size_t readBufferBytes() const { return headerBytes + bodyBytes + 1024; }
};

}  // namespace zv::showserver
