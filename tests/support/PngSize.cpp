/*
 * Reads a PNG's width and height from its first 24 bytes, without decoding the image.
 */
#include "support/PngSize.h"

#include <fstream>
#include <string>

namespace zv::test {

std::pair<unsigned, unsigned> pngSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Zero-filled, so a missing or very short file fails the signature check below.
  std::string head(24, '\0');
  in.read(head.data(), 24);
  if (head.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](int at) {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(head[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

}  // namespace zv::test
