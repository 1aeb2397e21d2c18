#pragma once
#include <any>
#include <memory>

namespace zv {

class ClueType;
class Image;
class World;

// The clue record handed to the clue modals: a shared ClueType (throws std::bad_any_cast for
// anything else).
std::shared_ptr<ClueType> clueFromData(const std::any& data);
// Shows the clue's picture in image when it has one that loads; otherwise the image keeps its own.
void showCluePicture(World& world, const ClueType& clue, Image& image);

}  // namespace zv
