/*
 * Unpacks and draws the clue record for the clue modals. A std::any of another type throws in
 * any_cast; a null pointer is turned into the same exception, so callers may dereference the
 * result.
 */
#include "app/screens/ClueCard.h"

#include "engine/AssetStore.h"
#include "engine/World.h"
#include "platform/sdl/Texture.h"
#include "shared/ClueType.h"
#include "ui/Image.h"

namespace zv {

std::shared_ptr<ClueType> clueFromData(const std::any& data) {
  auto clue = std::any_cast<std::shared_ptr<ClueType>>(data);
  if (!clue) throw std::bad_any_cast();
  return clue;
}

void showCluePicture(World& world, const ClueType& clue, Image& image) {
  if (clue.Image.empty()) return;
  if (auto picture = world.assets().load<Texture>(clue.Image)) image.sprite = picture;
}

}  // namespace zv
