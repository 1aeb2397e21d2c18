#include "showserver/OperatorNetworks.h"

#include <stdexcept>

namespace zv::showserver {

namespace ip = boost::asio::ip;

OperatorNetworks OperatorNetworks::loopback() { return parse({"127.0.0.0/8", "::1/128"}); }

OperatorNetworks OperatorNetworks::parse(const std::vector<std::string>& cidrs) {
  OperatorNetworks networks;
  for (const auto& cidr : cidrs) networks.add(cidr);
  return networks;
}

void OperatorNetworks::add(std::string_view cidr) {
  std::string text(cidr);
  if (text.find('/') == std::string::npos) text += text.find(':') == std::string::npos ? "/32" : "/128";
  boost::system::error_code error;
  auto v4 = ip::make_network_v4(text, error);
  if (!error) {
    // A host part left set ("10.1.2.3/8") is almost always a typo for the network.
    if (v4.network() != v4.address()) throw std::invalid_argument("'" + text + "' has host bits set; did you mean " + v4.canonical().to_string() + "?");
    v4_.push_back(v4);
    return;
  }
  auto v6 = ip::make_network_v6(text, error);
  if (!error) {
    if (v6.network() != v6.address()) throw std::invalid_argument("'" + text + "' has host bits set; did you mean " + v6.canonical().to_string() + "?");
    // Clients in ::ffff:0:0/96 are matched as IPv4, so an IPv4 network written that way is kept as one.
    if (v6.address().is_v4_mapped() && v6.prefix_length() >= 96) {
      auto v4Address = ip::make_address_v4(ip::v4_mapped, v6.address());
      v4_.emplace_back(v4Address, static_cast<unsigned short>(v6.prefix_length() - 96));
      return;
    }
    v6_.push_back(v6);
    return;
  }
  throw std::invalid_argument("'" + std::string(cidr) + "' is not an address or ADDRESS/BITS network");
}

bool OperatorNetworks::contains(const ip::address& address) const {
  ip::address plain = address;
  // A dual-stack listener sees IPv4 clients as ::ffff:a.b.c.d.
  if (address.is_v6() && address.to_v6().is_v4_mapped()) plain = ip::make_address_v4(ip::v4_mapped, address.to_v6());
  if (plain.is_v4()) {
    for (const auto& network : v4_) {
      if (ip::network_v4(plain.to_v4(), network.prefix_length()).network() == network.network()) return true;
    }
    return false;
  }
  // A link-local peer carries its interface's scope id: a network written without one (fe80::/10)
  // takes every interface, one written with one (fe80::1%eth0) only that interface.
  const ip::address_v6 client = plain.to_v6();
  for (const auto& network : v6_) {
    auto scope = network.address().scope_id();
    if (scope != 0 && scope != client.scope_id()) continue;
    auto clientNetwork = ip::network_v6(client, network.prefix_length()).network();
    if (clientNetwork.to_bytes() == network.network().to_bytes()) return true;
  }
  return false;
}

std::string OperatorNetworks::describe() const {
  std::string text;
  for (const auto& network : v4_) text += (text.empty() ? "" : ", ") + network.to_string();
  for (const auto& network : v6_) text += (text.empty() ? "" : ", ") + network.to_string();
  return text.empty() ? "nobody" : text;
}

}  // namespace zv::showserver
