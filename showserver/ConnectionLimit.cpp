/*
 * Counts open connections per client address and hands out a slot for each place taken. take
 * raises the count; destroying a slot, or moving another one into it, lowers the count again
 * through give. A slot points back at its limit, so the limit must outlive the slots.
 */
#include "showserver/ConnectionLimit.h"

#include <string_view>

namespace zv::showserver {
namespace {

// IPv4 clients as IPv4-mapped IPv6, so a client counts once however the listener sees it.
ConnectionLimit::Key keyOf(const boost::asio::ip::address& address) {
  if (address.is_v4()) return boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, address.to_v4()).to_bytes();
  return address.to_v6().to_bytes();
}

}  // namespace

ConnectionLimit::Slot::Slot(Slot&& other) noexcept : owner_(other.owner_), key_(other.key_) { other.owner_ = nullptr; }

ConnectionLimit::Slot& ConnectionLimit::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    if (owner_) owner_->give(key_);
    owner_ = other.owner_;
    key_ = other.key_;
    other.owner_ = nullptr;
  }
  return *this;
}

ConnectionLimit::Slot::~Slot() {
  if (owner_) owner_->give(key_);
}

std::optional<ConnectionLimit::Slot> ConnectionLimit::take(const boost::asio::ip::address& address) {
  auto key = keyOf(address);
  std::lock_guard lock(mutex_);
  auto& open = open_[key];
  if (open >= perAddress_) {
    // The lookup above created the entry; with a limit of zero it would otherwise stay behind for
    // each refused address.
    if (open == 0) open_.erase(key);
    return std::nullopt;
  }
  ++open;
  return Slot(this, key);
}

void ConnectionLimit::give(const Key& key) {
  std::lock_guard lock(mutex_);
  auto found = open_.find(key);
  // Dropping the entry at zero keeps the map to addresses with open connections.
  if (found != open_.end() && --found->second == 0) open_.erase(found);
}

std::size_t ConnectionLimit::KeyHash::operator()(const Key& key) const noexcept {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

}  // namespace zv::showserver
