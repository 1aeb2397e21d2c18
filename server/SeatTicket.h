#pragma once
#include <string>
#include <string_view>

namespace zv {

class Settings;

// The seat code this phone scanned from its ticket, for a show that counts one vote per seat:
// kept in the settings and sent with every request. The phone cannot check a code (only the
// server holds the secret); it keeps only text of a code's shape, so nothing else goes in a header.
class SeatTicket {
 public:
  static constexpr const char* SettingsKey = "SEAT_CODE";
  static constexpr std::string_view Prefix = "ZVSEAT:";
  static constexpr std::size_t MostLength = 120;

  // "ZVSEAT:SEAT:MAC", printable ASCII without spaces, at most MostLength characters.
  static bool IsSeatCode(std::string_view text);
  // The seat's name in a code of that shape ("A12" of "ZVSEAT:A12:…"), for the log.
  static std::string SeatOf(std::string_view code);
  // The kept code; empty when there is none or the one there is not of a code's shape.
  static std::string Of(const Settings& settings);
  static void Keep(Settings& settings, std::string_view code);
  static void Forget(Settings& settings);
};

}  // namespace zv
