#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/Asset.h"

namespace zv {

class AssetStore;

// The description of one clue, at "Clues/{number}" in the asset store (assets/Clues/N.json).
class ClueType : public Asset {
 public:
  std::string Name;
  std::string Description;
  std::string Image;  // picture, a path in the asset store

  // "Clues/7" for clue 7: decimal, no leading zeros.
  static std::string AssetPath(int number);
  // Null when there is no such clue (no error: the screens then show nothing for it).
  static std::shared_ptr<ClueType> loadAsset(AssetStore& store, std::string_view path);
};

}  // namespace zv
