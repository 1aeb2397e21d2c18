#pragma once
#include <cstdint>
#include <filesystem>

namespace zv {

// Writes one picture (row-major RGBA, width * height * 4 bytes) as a one-page PDF (cairo), the
// picture covering a page of widthMm x heightMm, its pixels kept sharp (no smoothing when
// scaled), so that a printed QR code keeps its edges; transparent parts print as paper white. Throws std::runtime_error on failure.
void writePdfPage(const std::uint8_t* rgba, int width, int height, double widthMm, double heightMm,
                  const std::filesystem::path& path);

}  // namespace zv
