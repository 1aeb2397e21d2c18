#include "shared/VotingFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/AssetStore.h"

namespace zv {
namespace {

std::string text(const nlohmann::json& object, const char* field, const std::string& where) {
  auto it = object.find(field);
  if (it == object.end() || !it->is_string()) throw std::runtime_error(where + ": \"" + field + "\" must be a string");
  return it->get<std::string>();
}

}  // namespace

bool isUrlSafeToken(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == '~';
    if (!ok) return false;
  }
  return true;
}

std::vector<VotingGroup> parseVotingFile(std::string_view content, std::string_view source) {
  const std::string name(source);
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(content);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(name + ": not valid JSON: " + e.what());
  }
  if (!json.is_object() || !json.contains("VotingGroup") || !json["VotingGroup"].is_array()) {
    throw std::runtime_error(name + ": expected an object with a \"VotingGroup\" array");
  }
  std::vector<VotingGroup> groups;
  for (std::size_t g = 0; g < json["VotingGroup"].size(); ++g) {
    const auto& entry = json["VotingGroup"][g];
    std::string where = name + ": group " + std::to_string(g);
    if (!entry.is_object()) throw std::runtime_error(where + " must be an object");
    VotingGroup group;
    group.Question = text(entry, "Question", where);
    auto elements = entry.find("Element");
    if (elements == entry.end() || !elements->is_array()) throw std::runtime_error(where + ": \"Element\" must be an array");
    for (std::size_t e = 0; e < elements->size(); ++e) {
      const auto& option = (*elements)[e];
      std::string at = where + ", option " + std::to_string(e);
      if (!option.is_object()) throw std::runtime_error(at + " must be an object");
      VotingElement element;
      element.VotableDBField = text(option, "VotableDBField", at);
      element.VotableName = text(option, "VotableName", at);
      element.VotableSprite = option.contains("VotableSprite") ? text(option, "VotableSprite", at) : "";
      if (!isUrlSafeToken(element.VotableDBField)) {
        throw std::runtime_error(at + ": counter key \"" + element.VotableDBField +
                                 "\" is not a URL-safe token (letters, digits, - _ . ~)");
      }
      group.Element.push_back(std::move(element));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<VotingGroup> loadVotingFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read voting file " + file.string());
  std::stringstream content;
  content << in.rdbuf();
  return parseVotingFile(content.str(), file.string());
}

std::filesystem::path defaultVotingFile() { return AssetStore::defaultRoot() / "voting.json"; }

}  // namespace zv
