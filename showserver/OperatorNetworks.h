#pragma once
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zv::showserver {

// The addresses operator operations are accepted from (--operator CIDR, repeatable).
class OperatorNetworks {
 public:
  // 127.0.0.0/8 and ::1.
  static OperatorNetworks loopback();
  // Each entry "ADDRESS/BITS" or a bare address; throws std::invalid_argument.
  static OperatorNetworks parse(const std::vector<std::string>& cidrs);

  bool contains(const boost::asio::ip::address& address) const;
  std::string describe() const;

 private:
  void add(std::string_view cidr);

  std::vector<boost::asio::ip::network_v4> v4_;
  std::vector<boost::asio::ip::network_v6> v6_;
};

}  // namespace zv::showserver
