/*
 * Checks the shape of a seat code and moves it in and out of the settings. Reading checks the
 * shape again, while Keep stores what it is given, so its caller checks first.
 */
#include "server/SeatTicket.h"

#include <algorithm>

#include "engine/Settings.h"

namespace zv {

bool SeatTicket::IsSeatCode(std::string_view text) {
  if (text.size() > MostLength || !text.starts_with(Prefix)) return false;
  const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
  const std::string_view rest = text.substr(Prefix.size());
  const auto colon = rest.find(':');
  // For "ZVSEAT:A12:9f" rest is "A12:9f", the colon is at 3 and 4 < 6 holds. An empty seat (colon
  // at 0) or an empty last part fails.
  return printable && colon != std::string_view::npos && colon > 0 && colon + 1 < rest.size();
}

std::string SeatTicket::SeatOf(std::string_view code) {
  if (!IsSeatCode(code)) return {};
  const std::string_view rest = code.substr(Prefix.size());
  return std::string(rest.substr(0, rest.find(':')));
}

std::string SeatTicket::Of(const Settings& settings) {
  std::string code = settings.getString(SettingsKey);
  return IsSeatCode(code) ? code : std::string();
}

void SeatTicket::Keep(Settings& settings, std::string_view code) { settings.setString(SettingsKey, code); }
void SeatTicket::Forget(Settings& settings) { settings.remove(SettingsKey); }

}  // namespace zv
