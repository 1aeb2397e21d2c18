#pragma once
#include <string>
#include <vector>

#include "server/Delivery.h"

namespace zv {

class Settings;

// The deliveries not yet answered "OK", kept in the app's settings so that a restart of the app
// sends them on. Only what says what to send is kept; the attempts start afresh.
class DeliveryFile {
 public:
  static constexpr const char* SettingsKey = "PENDING_DELIVERIES";

  static std::string write(const std::vector<Delivery>& deliveries);
  // Entries that cannot be read are left out, each with a warning.
  static std::vector<Delivery> read(const std::string& text);

  static void save(Settings& settings, const std::vector<Delivery>& deliveries);
  static std::vector<Delivery> load(const Settings& settings);
};

}  // namespace zv
