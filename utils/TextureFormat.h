#pragma once

namespace zv {

// Pixel layouts a copied texture can take. Textures live as RGBA in memory; RGB24 makes the copy
// opaque.
enum class TextureFormat { ARGB32, RGBA32, RGB24 };

}  // namespace zv
