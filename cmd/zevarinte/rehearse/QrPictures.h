#pragma once
#include <filesystem>
#include <string>

namespace zv::rehearse {

// PNG pictures for the phones' scripted cameras: a QR code holding text on a white card lying on
// a grey desk, 640 x 480, as a camera held over a printed code sees it; and a blank card.
// Throw std::runtime_error when a picture cannot be made or written.
void writeQrPicture(const std::string& text, const std::filesystem::path& file);
void writeBlankPicture(const std::filesystem::path& file);

}  // namespace zv::rehearse
