#pragma once
#include <cstdint>
#include <vector>

namespace zv {

class Texture;

// PNG encoding and PNG/JPEG decoding of textures, through SDL2_image.

// std::runtime_error when the picture cannot be encoded.
std::vector<std::uint8_t> encodePng(const Texture& texture);
// Replaces the texture's picture (and size) with the decoded one; false, leaving the texture as it
// was, when the bytes are no picture.
bool decodeInto(Texture& texture, const std::vector<std::uint8_t>& bytes);

}  // namespace zv
