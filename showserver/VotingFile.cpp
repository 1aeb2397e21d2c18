#include "showserver/VotingFile.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace zv::showserver {
namespace {

using nlohmann::json;

const json& member(const json& object, const char* name, json::value_t type, const std::string& where) {
  auto found = object.find(name);
  if (found == object.end()) throw std::runtime_error(where + ": missing \"" + name + "\"");
  if (found->type() != type) throw std::runtime_error(where + "." + name + " has the wrong type");
  return *found;
}

}  // namespace

VotingFile VotingFile::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read voting file " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string());
}

VotingFile VotingFile::parse(std::string_view text, const std::string& origin) {
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) throw std::runtime_error(origin + ": not valid JSON");
  if (!document.is_object()) throw std::runtime_error(origin + ": not a JSON object");
  VotingFile result;
  const auto& groups = member(document, "VotingGroup", json::value_t::array, origin);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::string where = origin + ": VotingGroup[" + std::to_string(g) + "]";
    if (!groups[g].is_object()) throw std::runtime_error(where + " is not an object");
    member(groups[g], "Question", json::value_t::string, where);
    auto& keys = result.groups_.emplace_back();
    const auto& options = member(groups[g], "Element", json::value_t::array, where);
    for (std::size_t o = 0; o < options.size(); ++o) {
      std::string optionWhere = where + ".Element[" + std::to_string(o) + "]";
      if (!options[o].is_object()) throw std::runtime_error(optionWhere + " is not an object");
      member(options[o], "VotableName", json::value_t::string, optionWhere);
      std::string key = member(options[o], "VotableDBField", json::value_t::string, optionWhere).get<std::string>();
      if (!isUrlSafe(key)) {
        throw std::runtime_error(optionWhere + ".VotableDBField \"" + key + "\" is not a URL-safe token");
      }
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
      if (result.keys_.insert(key).second) result.allKeys_.push_back(key);
    }
  }
  return result;
}

const std::vector<std::string>* VotingFile::groupKeys(std::int64_t index) const {
  if (index < 0 || index >= static_cast<std::int64_t>(groups_.size())) return nullptr;
  return &groups_[static_cast<std::size_t>(index)];
}

bool VotingFile::isUrlSafe(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '~';
  });
}

}  // namespace zv::showserver
