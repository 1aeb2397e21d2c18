#include "utils/CacheAddress.h"

namespace zv {

CacheAddress CacheAddress::of(std::string_view url) {
  CacheAddress address;
  address.baseAddress = std::string(url.substr(0, url.find('?')));

  // Only a dot after the last slash starts an extension, and not one that ends the address.
  auto dot = url.rfind('.');
  auto slash = url.rfind('/');
  bool afterSlash = slash == std::string_view::npos || dot > slash;
  if (dot != std::string_view::npos && afterSlash && dot + 1 < url.size()) {
    address.extensionText = std::string(url.substr(dot));
  }
  std::string_view text = address.extensionText;
  auto query = text.find('?');
  address.extension = std::string(text.substr(0, query));
  if (query != std::string_view::npos) {
    std::string_view rest = text.substr(query + 1);
    address.cacheCheck = std::string(rest.substr(0, rest.find('?')));
  }
  return address;
}

}  // namespace zv
