#pragma once
#include <filesystem>
#include <utility>

namespace zv::test {

// Width and height from a PNG's header chunk; {0, 0} when the file is not a PNG.
std::pair<unsigned, unsigned> pngSize(const std::filesystem::path& file);

}  // namespace zv::test
