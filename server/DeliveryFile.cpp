/*
 * Turns waiting deliveries into a JSON array of small objects and back, and keeps that text under
 * one settings key. What write() puts in an entry must stay readable by entryOf(), since one run
 * of the app saves it and a later one loads it. Unreadable text is dropped with a warning, entry
 * by entry or, when it is no array, as a whole.
 */
#include "server/DeliveryFile.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "server/Protocol.h"

namespace zv {
namespace {

constexpr const char* kClue = "clue";
constexpr const char* kVote = "vote";

// Each type is checked before get(), which would throw on a mismatch. A group is required for
// votes and ignored for clues.
std::optional<Delivery> entryOf(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto kind = entry.find("kind"), value = entry.find("value"), moment = entry.find("moment");
  if (kind == entry.end() || value == entry.end() || moment == entry.end()) return std::nullopt;
  if (!kind->is_string() || !value->is_string() || !moment->is_string()) return std::nullopt;
  // The id, failure count and retry times keep their defaults, as they are not in the file.
  Delivery delivery;
  if (*kind == kClue) {
    delivery.kind = Delivery::Kind::Clue;
  } else if (*kind == kVote) {
    delivery.kind = Delivery::Kind::Vote;
    const auto group = entry.find("group");
    if (group == entry.end() || !group->is_number_integer()) return std::nullopt;
    delivery.group = group->get<std::int32_t>();
  } else {
    return std::nullopt;
  }
  delivery.value = value->get<std::string>();
  // Tested before the conversion, so an unknown status drops the entry.
  if (!protocol::IsStatusString(moment->get<std::string>())) return std::nullopt;
  delivery.moment = protocol::StringToEnum(moment->get<std::string>());
  return delivery;
}

}  // namespace

std::string DeliveryFile::write(const std::vector<Delivery>& deliveries) {
  nlohmann::json list = nlohmann::json::array();
  for (const Delivery& delivery : deliveries) {
    nlohmann::json entry{{"kind", delivery.kind == Delivery::Kind::Clue ? kClue : kVote},
                         {"value", delivery.value},
                         {"moment", protocol::EnumToString(delivery.moment)}};
    if (delivery.kind == Delivery::Kind::Vote) entry["group"] = delivery.group;
    list.push_back(std::move(entry));
  }
  return list.dump();
}

std::vector<Delivery> DeliveryFile::read(const std::string& text) {
  std::vector<Delivery> deliveries;
  if (text.empty()) return deliveries;
  // With exceptions off, malformed text gives a discarded value, which is no array and so fails
  // the next test.
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) {
    Log::warning("The requests kept for sending cannot be read; they are dropped");
    return deliveries;
  }
  for (const auto& entry : list) {
    if (auto delivery = entryOf(entry)) {
      deliveries.push_back(std::move(*delivery));
    } else {
      Log::warning("A request kept for sending cannot be read and is dropped: " + entry.dump());
    }
  }
  return deliveries;
}

void DeliveryFile::save(Settings& settings, const std::vector<Delivery>& deliveries) {
  if (deliveries.empty()) {
    if (settings.has(SettingsKey)) settings.remove(SettingsKey);
    return;
  }
  settings.setString(SettingsKey, write(deliveries));
}

std::vector<Delivery> DeliveryFile::load(const Settings& settings) { return read(settings.getString(SettingsKey)); }

}  // namespace zv
