#include "server/PhoneIdentity.h"

#include <random>

#include "engine/Settings.h"
#include "server/Protocol.h"

namespace zv {

std::string PhoneIdentity::Make() {
  // std::random_device reads the system's random source (getrandom; crypto.getRandomValues in a
  // browser), so two phones never pick the same id by sharing a seed.
  std::random_device source;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  id.reserve(protocol::kPhoneIdLength);
  while (id.size() < protocol::kPhoneIdLength) {
    std::uint32_t bits = source();
    for (int i = 0; i < 8 && id.size() < protocol::kPhoneIdLength; ++i, bits >>= 4) id.push_back(kDigits[bits & 0xF]);
  }
  return id;
}

std::string PhoneIdentity::Of(Settings& settings) {
  std::string id = settings.getString(SettingsKey);
  if (protocol::IsPhoneId(id)) return id;
  id = Make();
  settings.setString(SettingsKey, id);
  return id;
}

}  // namespace zv
