#pragma once
#include <chrono>
#include <cstddef>

namespace zv::showserver {

// What one connection may cost the server. A request is a GET with a short query, so the limits
// are far above any real request and far below anything that could hurt.
struct HttpLimits {
  std::size_t headerBytes = 8 * 1024;
  std::size_t bodyBytes = 1024;
  // A keep-alive connection with no request for this long is closed.
  std::chrono::seconds idle{60};
  // Once a request's first byte is in, all of it must be within this time: a client trickling a
  // byte now and then cannot keep a descriptor for the whole idle time.
  std::chrono::seconds head{10};
  // After an answer that ends the connection, what the client still sends is read and dropped for
  // up to this long: closing with input unread would reset the connection and could cost the
  // client the answer it has not yet read.
  std::chrono::milliseconds linger{2000};
  // Connections one client address may hold at once (a theatre's NAT puts many phones behind one).
  std::size_t connectionsPerAddress = 1000;

  // The most one connection's read buffer may hold: a whole request and a little slack for chunk
  // framing. Chunk extensions and trailers count against it, so they cannot grow it either.
  std::size_t readBufferBytes() const { return headerBytes + bodyBytes + 1024; }
};

}  // namespace zv::showserver
