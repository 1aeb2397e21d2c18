/*
 * Finds a clue's JSON file in the asset store, reads it strictly and copies its texts. A file that
 * is not found gives null silently, a faulty one gives null and a warning.
 */
#include "shared/ClueType.h"

#include <nlohmann/json.hpp>

#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "shared/AuthoredJson.h"

namespace zv {

std::string ClueType::AssetPath(int number) { return "Clues/" + std::to_string(number); }

std::shared_ptr<ClueType> ClueType::loadAsset(AssetStore& store, std::string_view path) {
  auto file = store.resolve(path, {".json"});
  if (!file) return nullptr;
  try {
    const std::string source = "clue file " + file->string();
    const auto json = AuthoredJson::parse(AuthoredJson::read(*file, source), source);
    auto clue = std::make_shared<ClueType>();
    // A missing member becomes an empty text; one that is not a string throws, and the whole clue
    // is refused.
    clue->Name = json.value("Name", "");
    clue->Description = json.value("Description", "");
    clue->Image = json.value("Image", "");
    return clue;
  } catch (const std::exception& e) {
    Log::warning(std::string("Clue unreadable: ") + e.what());
    return nullptr;
  }
}

}  // namespace zv
