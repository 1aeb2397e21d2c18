/*
 * Turns the voting JSON into VotingGroups and refuses a file that could not decide a vote.
 * AuthoredJson does the parsing; parseVotingFile then walks groups and options, passing down a
 * path that every check puts into its error. The first fault throws, so a caller gets the complete
 * list or none of it.
 */
#include "shared/VotingFile.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "shared/AuthoredJson.h"

#ifndef ZEVARINTE_ASSET_DIR
// Used when the build names no directory; being relative, it depends on the working directory.
#define ZEVARINTE_ASSET_DIR "assets"
#endif

namespace zv {
namespace {

using nlohmann::json;

// The reference returned points into the object, which must outlive it. The type has to match
// exactly, so a null is refused where a string is expected.
const json& member(const json& object, const char* name, json::value_t type, const std::string& where) {
  auto found = object.find(name);
  if (found == object.end()) throw std::runtime_error(where + ": missing \"" + name + "\"");
  if (found->type() != type) throw std::runtime_error(where + "." + name + " has the wrong type");
  return *found;
}

std::string text(const json& object, const char* name, const std::string& where) {
  return member(object, name, json::value_t::string, where).get<std::string>();
}

VotingElement parseOption(const json& option, const std::string& where) {
  if (!option.is_object()) throw std::runtime_error(where + " is not an object");
  VotingElement element;
  element.VotableDBField = text(option, "VotableDBField", where);
  element.VotableName = text(option, "VotableName", where);
  // The picture may be left out and is then empty, but if present it must be a string.
  if (option.contains("VotableSprite")) element.VotableSprite = text(option, "VotableSprite", where);
  if (!isUrlSafeToken(element.VotableDBField)) {
    throw std::runtime_error(where + ".VotableDBField \"" + element.VotableDBField + "\" is not a URL-safe token");
  }
  return element;
}

// A vote weighs options against each other by their counters: one option alone, or two that
// count on one key (every vote then a tie), decide nothing. Groups may share keys.
void requireAVote(const VotingGroup& group, const std::string& where) {
  if (group.Element.size() < 2) {
    throw std::runtime_error(where + ".Element has " + std::to_string(group.Element.size()) +
                             " option(s): a vote needs at least two");
  }
  // Each option is compared with those before it: keys a, b, a fail at Element[2], naming
  // Element[0] as the other holder.
  for (std::size_t o = 1; o < group.Element.size(); ++o) {
    for (std::size_t earlier = 0; earlier < o; ++earlier) {
      if (group.Element[o].VotableDBField == group.Element[earlier].VotableDBField) {
        throw std::runtime_error(where + ".Element[" + std::to_string(o) + "].VotableDBField \"" +
                                 group.Element[o].VotableDBField + "\" is also the counter of Element[" +
                                 std::to_string(earlier) + "]: every vote would be a tie");
      }
    }
  }
}

}  // namespace

bool isUrlSafeToken(std::string_view key) {
  // 64 characters still pass, 65 do not.
  if (key.empty() || key.size() > 64) return false;
  // The ranges are spelled out so that the locale has no say; any byte outside ASCII fails.
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '~';
  });
}

std::vector<VotingGroup> parseVotingFile(std::string_view content, std::string_view source) {
  const std::string origin(source);
  // Has to stay alive through the loop, as entries and options are references into it.
  const json document = AuthoredJson::parse(content, origin);
  if (!document.is_object()) throw std::runtime_error(origin + ": not a JSON object");
  std::vector<VotingGroup> groups;
  const auto& entries = member(document, "VotingGroup", json::value_t::array, origin);
  for (std::size_t g = 0; g < entries.size(); ++g) {
    // The path grows on the way down, for example "voting.json: VotingGroup[1].Element[0]" for the
    // first option of the second group.
    std::string where = origin + ": VotingGroup[" + std::to_string(g) + "]";
    if (!entries[g].is_object()) throw std::runtime_error(where + " is not an object");
    VotingGroup group;
    group.Question = text(entries[g], "Question", where);
    const auto& options = member(entries[g], "Element", json::value_t::array, where);
    for (std::size_t o = 0; o < options.size(); ++o) {
      group.Element.push_back(parseOption(options[o], where + ".Element[" + std::to_string(o) + "]"));
    }
    requireAVote(group, where);
    groups.push_back(std::move(group));
  }
  if (groups.empty()) throw std::runtime_error(origin + ": VotingGroup holds no group, so there is nothing to vote on");
  return groups;
}

std::vector<VotingGroup> loadVotingFile(const std::filesystem::path& file) {
  return parseVotingFile(AuthoredJson::read(file, "voting file " + file.string()), file.string());
}

std::filesystem::path defaultVotingFile() {
  const char* dir = std::getenv("ZEVARINTE_ASSET_DIR");
  // The environment variable wins over the built-in directory; set but empty, it counts as unset.
  return std::filesystem::path(dir && *dir ? dir : ZEVARINTE_ASSET_DIR) / "voting.json";
}

}  // namespace zv
