/*
 * Looks up an answer's header by name, returning a view into the stored response.
 */
#include "platform/http/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace zv {

namespace {

// Unequal lengths never match; unsigned char keeps bytes above 127 valid for std::tolower.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const auto& header : response_.headers) {
    if (sameIgnoringCase(header.name, name)) return std::string_view(header.value);
  }
  return std::nullopt;
}

}  // namespace zv
