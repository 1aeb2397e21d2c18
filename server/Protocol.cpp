/*
 * Turns status text into ServerStatus and back through the one table kStatusNames, and checks or
 * escapes text before it goes on the wire.
 */
#include "server/Protocol.h"

namespace zv::protocol {

ServerStatus StringToEnum(std::string_view text) {
  for (const auto& entry : kStatusNames) {
    if (entry.text == text) return entry.status;
  }
  return ServerStatus::Error;
}

std::string EnumToString(ServerStatus status) { return std::string(statusText(status)); }

std::string encodeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(value.size());
  // The bytes are taken as unsigned because a signed char above 0x7F would give a negative index
  // into kHex. 0xC3 becomes %C3: 0xC3 >> 4 is 12, digit C, and 0xC3 & 0x0F is 3.
  for (unsigned char c : value) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 0x0F]);
    }
  }
  return encoded;
}

// StringToEnum gives Error both for "ERROR" and for unknown text; this tells the two apart.
bool IsStatusString(std::string_view text) {
  for (const auto& entry : kStatusNames) {
    if (entry.text == text) return true;
  }
  return false;
}

bool IsPhoneId(std::string_view text) {
  if (text.size() != kPhoneIdLength) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace zv::protocol
