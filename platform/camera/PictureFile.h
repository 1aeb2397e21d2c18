#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/camera/CameraFrame.h"

namespace zv {

// Decodes a PNG or JPEG file into an RGBA frame; null, with the reason in error, when it cannot.
std::unique_ptr<CameraFrame> readPictureFile(const std::filesystem::path& file, std::string& error);

}  // namespace zv
