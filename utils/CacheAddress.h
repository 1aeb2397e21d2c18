#pragma once
#include <string>
#include <string_view>

namespace zv {

// How an image address maps onto the disk cache. For ".../photo.jpg?v=3": base address without
// the query, extension text ".jpg?v=3", extension ".jpg", cache check "v=3".
struct CacheAddress {
  std::string baseAddress;
  std::string extensionText;
  std::string extension;
  std::string cacheCheck;

  static CacheAddress of(std::string_view url);
};

}  // namespace zv
