#pragma once
#include <cstdint>
#include <optional>

namespace zv {

class World;

// The votes this phone cast, by vote group, kept in the world's settings: an app restarted (or a
// page reloaded) while the same vote still runs shows the choice it made instead of asking, and
// sends nothing. A show reset forgets them. Without a settings store nothing is remembered.
class VoteMemory {
 public:
  static constexpr const char* SettingsKey = "OWN_VOTES";  // "GROUP:OPTION" pairs joined by commas

  static std::optional<std::int32_t> Recalled(World& world, std::int32_t group);
  static void Remember(World& world, std::int32_t group, std::int32_t option);
  static void ForgetAll(World& world);
};

}  // namespace zv
