#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "showserver/Change.h"

namespace zv::showserver {

// A change as it travels on the Redis change channel: "SEQUENCE|KIND|FLAG|NUMBER|TEXT". The text
// (a status string or counter key) comes last, so it may hold anything.
struct RedisChangeMessage {
  std::uint64_t sequence = 0;
  Change change;

  // The part after the sequence, which the write script prefixes with the sequence it gives.
  static std::string encodeChange(const Change& change);
  static std::optional<RedisChangeMessage> decode(std::string_view message);
};

}  // namespace zv::showserver
