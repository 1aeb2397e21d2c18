#pragma once
#include <string>
#include <string_view>

namespace zv {

// The layer-name table: 32 layers, the first ones named by the engine, the others free for a
// program to name.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int Default = 0;
  static constexpr int UI = 5;

  // The layer's name, or "" when it has none (or is out of range).
  static std::string layerToName(int layer);
  // The layer with that name, or -1.
  static int nameToLayer(std::string_view name);
  static void setName(int layer, std::string_view name);
};

}  // namespace zv
