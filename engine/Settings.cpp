/*
 * Keeps the settings as text in values_, filled from storage once at construction and written back
 * whole after a change. Getters read only this map, so later edits to the stored text by others go
 * unseen. Numbers become text on their way through setString and are parsed again on each read.
 */
#include "engine/Settings.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/Paths.h"
#include "engine/SettingsStorage.h"

namespace zv {

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) { load(); }

Settings Settings::forProgram(std::string_view program) { return Settings(userDataDir(program) / "settings.json"); }

void Settings::load() {
  auto text = SettingsStorage::read(file_);
  if (!text) return;
  try {
    auto json = nlohmann::json::parse(*text);
    for (auto& [key, value] : json.items()) {
      // Numbers are stored as strings too, so an entry of another JSON type is skipped and is
      // absent from the next save.
      if (value.is_string()) values_[key] = value.get<std::string>();
    }
  } catch (const std::exception& e) {
    // A damaged file is kept aside rather than overwritten, so nothing is lost silently.
    Log::warning("Settings file " + file_.string() + " is unreadable (" + e.what() + "); starting empty");
    SettingsStorage::setAside(file_);
  }
}

void Settings::save() const {
  nlohmann::json json = nlohmann::json::object();
  for (auto& [key, value] : values_) json[key] = value;
  SettingsStorage::write(file_, json.dump(2) + '\n');
}

std::optional<std::string> Settings::raw(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool Settings::has(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
  auto value = raw(key);
  // Tests presence, not content: a stored empty string is returned as it is, without the fallback.
  return value ? *value : std::string(fallback);
}

namespace {

// The whole text as a number of type T, or the fallback.
template <class T>
T parseOr(const std::optional<std::string>& text, T fallback) {
  // A missing key and text that wholeNumber cannot read both end in the fallback.
  if (!text) return fallback;
  return wholeNumber<T>(*text).value_or(fallback);
}

}  // namespace

int Settings::getInt(std::string_view key, int fallback) const { return parseOr(raw(key), fallback); }

float Settings::getFloat(std::string_view key, float fallback) const { return parseOr(raw(key), fallback); }

void Settings::setString(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
  save();
}

// Setting 5 puts "5" in the map and the file.
void Settings::setInt(std::string_view key, int value) { setString(key, std::to_string(value)); }

void Settings::setFloat(std::string_view key, float value) { setString(key, floatText(value)); }

void Settings::remove(std::string_view key) {
  auto it = values_.find(key);
  // An absent key changes nothing, so storage is not rewritten.
  if (it == values_.end()) return;
  values_.erase(it);
  save();
}

}  // namespace zv
