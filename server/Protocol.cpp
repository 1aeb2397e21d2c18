#include "server/Protocol.h"

namespace zv::protocol {

ServerStatus StringToEnum(std::string_view text) {
  for (const auto& entry : kStatusNames) {
    if (entry.text == text) return entry.status;
  }
  return ServerStatus::Error;
}

std::string EnumToString(ServerStatus status) {
  for (const auto& entry : kStatusNames) {
    if (entry.status == status) return std::string(entry.text);
  }
  return "ERROR";
}

bool IsStatusString(std::string_view text) {
  for (const auto& entry : kStatusNames) {
    if (entry.text == text) return true;
  }
  return false;
}

}  // namespace zv::protocol
