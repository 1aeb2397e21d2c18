#pragma once
#include <string_view>

namespace zv::showserver {

// The Content-Type of a served file, from its name's extension (case-insensitive);
// application/octet-stream for any other. Texts say they are UTF-8.
std::string_view contentTypeFor(std::string_view fileName);

}  // namespace zv::showserver
