#pragma once
#include <array>
#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace zv::showserver {

// How many connections one client address may hold at once. A theatre's phones may all come
// through one NAT address, so the default is generous; the point is that one address cannot take
// every descriptor of the server.
class ConnectionLimit {
 public:
  // Held by a connection for its lifetime; gives its place back when destroyed.
  using Key = std::array<unsigned char, 16>;  // the address as IPv6 bytes

  class Slot {
   public:
    Slot() = default;
    Slot(Slot&& other) noexcept;
    Slot& operator=(Slot&& other) noexcept;
    ~Slot();

   private:
    friend class ConnectionLimit;
    Slot(ConnectionLimit* owner, Key key) : owner_(owner), key_(key) {}
    ConnectionLimit* owner_ = nullptr;
    Key key_{};
  };

  explicit ConnectionLimit(std::size_t perAddress) : perAddress_(perAddress) {}
  ConnectionLimit(const ConnectionLimit&) = delete;
  ConnectionLimit& operator=(const ConnectionLimit&) = delete;

  // Empty when the address already holds all its connections. Any thread.
  std::optional<Slot> take(const boost::asio::ip::address& address);

 private:
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  void give(const Key& key);

  std::size_t perAddress_;
  std::mutex mutex_;
  std::unordered_map<Key, std::size_t, KeyHash> open_;
};

}  // namespace zv::showserver
