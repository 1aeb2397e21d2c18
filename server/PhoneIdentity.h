#pragma once
#include <string>

namespace zv {

class Settings;

// The phone id of this install: 128 random bits as 32 lowercase hexadecimal digits, made once and
// kept in the settings, so the server counts this phone once however often the app restarts. It
// says nothing about the phone or its user.
class PhoneIdentity {
 public:
  static constexpr const char* SettingsKey = "PHONE_ID";

  // A fresh random id.
  static std::string Make();
  // The id kept in the settings; a new one is made and kept when there is none, or the one there
  // is not of the right shape.
  static std::string Of(Settings& settings);
};

}  // namespace zv
