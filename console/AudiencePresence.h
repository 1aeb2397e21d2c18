#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace zv {

// The server's get_presence answer: the phones seen in the last seconds, and per vote group the
// phones whose vote counted.
struct AudiencePresence {
  std::int64_t phones = 0;
  std::map<std::int32_t, std::int64_t> voted;

  // Nothing for a body that is no "OK" presence answer (an older server answers 400).
  static std::optional<AudiencePresence> read(std::string_view body);
  std::int64_t votedIn(std::int32_t group) const;
};

}  // namespace zv
