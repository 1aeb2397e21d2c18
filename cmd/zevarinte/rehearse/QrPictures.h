#pragma once
#include <filesystem>
#include <string>

namespace zv::rehearse {

// PNG pictures for the phones' scripted cameras: a QR code holding text on a white card lying on
// a grey desk, as a camera held over a printed code sees it; and a blank card. Camera size (640 x
// 480) for the drawn phones; small (a 120 x 120 desk, 3-pixel modules) for the light phones,
// hundreds of which decode their pictures in one process.
// Throw std::runtime_error when a picture cannot be made or written.
enum class PictureSize { Camera, Small };
void writeQrPicture(const std::string& text, const std::filesystem::path& file, PictureSize size = PictureSize::Camera);
void writeBlankPicture(const std::filesystem::path& file, PictureSize size = PictureSize::Camera);

}  // namespace zv::rehearse
