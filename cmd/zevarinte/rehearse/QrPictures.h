#pragma once
#include <filesystem>
#include <string>

namespace zv::rehearse {

// PNG pictures for the phones' scripted cameras: a QR code holding text on a light card in a
// 640 x 480 picture, as a camera held over a printed code would see it; and the same card blank.
// Throw std::runtime_error when a picture cannot be made or written.
void writeQrPicture(const std::string& text, const std::filesystem::path& file);
void writeBlankPicture(const std::filesystem::path& file);

}  // namespace zv::rehearse
