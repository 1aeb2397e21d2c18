/*
 * Looks layer names up and changes them in one static table, shared by the whole program and used
 * without locking.
 */
#include "engine/Layers.h"

#include <array>

namespace zv {
namespace {

std::array<std::string, Layers::kCount>& names() {
  static std::array<std::string, Layers::kCount> table = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  return table;
}

}  // namespace

std::string Layers::layerToName(int layer) {
  if (layer < 0 || layer >= kCount) return "";
  return names()[static_cast<std::size_t>(layer)];
}

int Layers::nameToLayer(std::string_view name) {
  // Unnamed slots hold empty text, so an empty name would otherwise match one.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i) {
    // With duplicate names the lowest layer wins.
    if (names()[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

void Layers::setName(int layer, std::string_view name) {
  if (layer >= 0 && layer < kCount) names()[static_cast<std::size_t>(layer)] = std::string(name);
}

}  // namespace zv
