#pragma once
#include <filesystem>
#include <string>

#include "platform/camera/CameraFrame.h"

namespace zv {

// A QR code for text as an RGBA picture: black modules of moduleSize pixels on white, with a
// white margin of margin modules around it. Throws std::runtime_error when the text cannot be
// encoded (too long) or the sizes are not positive.
CameraFrame makeQrPicture(const std::string& text, int moduleSize = 8, int margin = 4);

// Writes an RGBA picture as a PNG file; throws std::runtime_error on failure.
void writePng(const CameraFrame& picture, const std::filesystem::path& path);

// makeQrPicture then writePng.
void writeQrPng(const std::string& text, const std::filesystem::path& path, int moduleSize = 8, int margin = 4);

}  // namespace zv
