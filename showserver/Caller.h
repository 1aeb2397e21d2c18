#pragma once
#include <string_view>

namespace zv::showserver {

// Who sends a request, as far as the operations care. The views live as long as the request.
struct Caller {
  bool operatorAddress = false;  // from one of the operator's addresses
  bool foreignPage = false;      // sent by a browser for a page of another site
  std::string_view phone{};      // the phone's id, checked for its shape; empty for none
  std::string_view seat{};       // the seat code the phone scanned, as sent; empty for none
};

}  // namespace zv::showserver
