/*
 * Maps clue numbers to asset paths and reads a clue's JSON file, giving null both for a missing
 * file and for an unreadable one.
 */
#include "shared/ClueType.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/AssetStore.h"
#include "engine/Log.h"

namespace zv {

std::string ClueType::AssetPath(int number) { return "Clues/" + std::to_string(number); }

std::shared_ptr<ClueType> ClueType::loadAsset(AssetStore& store, std::string_view path) {
  auto file = store.resolve(path, {".json"});
  if (!file) return nullptr;
  try {
    std::ifstream in(*file);
    auto json = nlohmann::json::parse(in);
    auto clue = std::make_shared<ClueType>();
    // An absent member becomes an empty string, but one of another type, such as a number, throws
    // and loses the whole clue.
    clue->Name = json.value("Name", "");
    clue->Description = json.value("Description", "");
    clue->Image = json.value("Image", "");
    return clue;
  } catch (const std::exception& e) {
    Log::warning("Clue file " + file->string() + " is unreadable: " + e.what());
    return nullptr;
  }
}

}  // namespace zv
