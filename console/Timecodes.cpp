/*
 * Reads a cue sheet from JSON and finds the cue that a play position falls in. Loading runs from
 * loadAsset through fromFile to parse, which throws at the first fault it meets; loadAsset turns
 * that into a logged error and a null result. Each entry is checked for shape, field names, field
 * types and total time before it joins the sheet, and the sheet as a whole is checked last. The
 * lookups repeat none of these range checks, so a sheet filled in code has to keep the same
 * limits.
 */
#include "console/Timecodes.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "shared/AuthoredJson.h"

namespace zv {
namespace {

// Widened before multiplying, since hours that fit 32 bits may not fit as seconds: 596524 h is
// 2147486400 s, past the 32-bit maximum of 2147483647.
std::int64_t wideSeconds(const zv::Timecode& tc) {
  return std::int64_t{tc.Hour} * 3600 + std::int64_t{tc.Minute} * 60 + tc.Second;
}

// Counts from 1 for the reader of the message. It runs before parse knows that the entry is an
// object, hence the type tests ahead of each access.
std::string entryName(std::size_t index, const nlohmann::json& entry) {
  std::string name = "entry " + std::to_string(index + 1);
  if (entry.is_object() && entry.contains("MarkerName") && entry["MarkerName"].is_string()) {
    name += " (\"" + entry["MarkerName"].get<std::string>() + "\")";
  }
  return name;
}

constexpr const char* kFields[] = {"MarkerName", "ServerStatus", "Hour", "Minute", "Second"};

// A misspelt or missing field would read as 0 or "" and put the cue somewhere else, silently.
void requireTheFiveFields(const nlohmann::json& entry, const std::string& where) {
  // Unknown names are looked for first, so a misspelt "Minut" is reported by that name and not as
  // a missing Minute.
  for (const auto& [name, value] : entry.items()) {
    if (std::find(std::begin(kFields), std::end(kFields), name) == std::end(kFields)) {
      throw std::runtime_error(where + ": unknown field \"" + name +
                               "\" (an entry has MarkerName, ServerStatus, Hour, Minute and Second)");
    }
  }
  for (const char* field : kFields) {
    if (!entry.contains(field)) throw std::runtime_error(where + ": " + field + " is missing");
  }
}

// The key must exist, because operator[] on a const object does not add one: requireTheFiveFields
// has to run first. A value written as 3.0 is refused too, being stored as a float.
std::int32_t intField(const nlohmann::json& entry, const char* field, const std::string& where) {
  const auto& value = entry[field];
  if (!value.is_number_integer()) throw std::runtime_error(where + ": " + field + " is not a whole number");
  // Read unsigned values as such: past the signed 64-bit range they would wrap to small numbers.
  const bool tooLarge = value.is_number_unsigned() &&
                        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  // The 0 only stands in to avoid the wrapping conversion; tooLarge still leads to the throw
  // below.
  const auto wide = tooLarge ? std::int64_t{0} : value.get<std::int64_t>();
  if (tooLarge || wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
    throw std::runtime_error(where + ": " + field + " is out of range");
  }
  return static_cast<std::int32_t>(wide);
}

std::string stringField(const nlohmann::json& entry, const char* field, const std::string& where) {
  if (!entry[field].is_string()) throw std::runtime_error(where + ": " + field + " is not a string");
  return entry[field].get<std::string>();
}

}  // namespace

std::int32_t Timecodes::ToSeconds(const zv::Timecode& tc) {
  // The loader keeps every entry's total within 32 bits, so this does not overflow.
  return static_cast<std::int32_t>(wideSeconds(tc));
}

std::int32_t Timecodes::Duration() const { return Timecode.empty() ? 0 : ToSeconds(Timecode.back()); }

std::optional<std::size_t> Timecodes::cueAt(const std::function<float()>& position) const {
  std::optional<std::size_t> found;
  // Written as i + 1 < size() because size() - 1 would wrap on an empty sheet. With starts 0, 10
  // and 20, position 10.5 gives cue 1, while 10 gives none.
  for (std::size_t i = 0; i + 1 < Timecode.size(); ++i) {
    const auto start = static_cast<float>(ToSeconds(Timecode[i]));
    const auto end = static_cast<float>(ToSeconds(Timecode[i + 1]));
    if (start < position() && position() < end) found = i;
  }
  return found;
}

std::shared_ptr<Timecodes> Timecodes::parse(std::string_view text, std::string_view source) {
  const std::string name(source);
  const nlohmann::json json = AuthoredJson::parse(text, name);
  if (!json.is_object() || !json.contains("Timecode") || !json["Timecode"].is_array()) {
    throw std::runtime_error(name + " has no \"Timecode\" list");
  }
  auto sheet = std::make_shared<Timecodes>();
  const auto& entries = json["Timecode"];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const std::string where = name + ", " + entryName(i, entry);
    if (!entry.is_object()) throw std::runtime_error(where + " is not an object");
    requireTheFiveFields(entry, where);
    zv::Timecode tc{stringField(entry, "MarkerName", where), stringField(entry, "ServerStatus", where),
                    intField(entry, "Hour", where), intField(entry, "Minute", where),
                    intField(entry, "Second", where)};
    // Fields that each fit 32 bits can still add up to a total that does not.
    const auto total = wideSeconds(tc);
    if (total < std::numeric_limits<std::int32_t>::min() || total > std::numeric_limits<std::int32_t>::max()) {
      throw std::runtime_error(where + ": the time is out of range");
    }
    sheet->Timecode.push_back(std::move(tc));
  }
  // Tested before the duration, which is also 0 for an empty sheet and would give the wrong
  // message.
  if (sheet->Timecode.empty()) throw std::runtime_error(name + " has no entries");
  if (sheet->Duration() <= 0) {
    throw std::runtime_error(name + ": the last entry, which marks the end of the show, must lie after 0:00:00");
  }
  return sheet;
}

std::shared_ptr<Timecodes> Timecodes::fromFile(const std::filesystem::path& file) {
  const std::string source = "cue sheet " + file.string();
  return parse(AuthoredJson::read(file, source), source);
}

std::shared_ptr<Timecodes> Timecodes::loadAsset(AssetStore& store, std::string_view path) {
  auto file = store.resolve(path, {".json"});
  if (!file) {
    Log::error("No cue sheet at " + std::string(path));
    return nullptr;
  }
  // Read and parse errors both end here. AssetStore::load keeps no null result, so a later load of
  // the same path reads the file again.
  try {
    return fromFile(*file);
  } catch (const std::exception& e) {
    Log::error(e.what());
    return nullptr;
  }
}

}  // namespace zv
