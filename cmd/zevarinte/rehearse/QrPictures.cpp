/*
 * Draws the still pictures that the phones' scripted cameras look at. Both writers fill a grey
 * desk, lay a card on its middle and save the result as PNG; they differ in the card, which is a
 * QR code in one and a plain light square in the other.
 */
#include "QrPictures.h"

#include <algorithm>
#include <stdexcept>

#include "platform/qr/QrPicture.h"

namespace zv::rehearse {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kModule = 10;  // pixels a module
constexpr int kMargin = 5;   // modules of white card around the code

CameraFrame desk() {
  CameraFrame picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.rgba.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 255);
  // The fill above left all four bytes at 255; only the three colour bytes change here, so alpha
  // stays opaque.
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) picture.rgba[i] = picture.rgba[i + 1] = picture.rgba[i + 2] = 96;
  return picture;
}

// Copies the card onto the middle of the desk.
void place(CameraFrame& desk, const CameraFrame& card) {
  // Without this test the offsets could turn negative and the copy would leave the buffer. At 10
  // pixels a module the height of 480 holds 48 modules, margins included.
  if (card.width > desk.width || card.height > desk.height) throw std::runtime_error("the QR card is larger than the picture");
  const int left = (desk.width - card.width) / 2, top = (desk.height - card.height) / 2;
  for (int y = 0; y < card.height; ++y) {
    std::copy_n(&card.rgba[static_cast<std::size_t>(y) * card.width * 4], static_cast<std::size_t>(card.width) * 4,
                &desk.rgba[(static_cast<std::size_t>(y + top) * desk.width + left) * 4]);
  }
}

}  // namespace

void writeQrPicture(const std::string& text, const std::filesystem::path& file) {
  CameraFrame picture = desk();
  place(picture, makeQrPicture(text, kModule, kMargin));
  writePng(picture, file);
}

void writeBlankPicture(const std::filesystem::path& file) {
  CameraFrame picture = desk();
  CameraFrame card;
  // Fits the desk with 60 pixels free above and below and 140 at each side.
  card.width = card.height = 360;
  card.rgba.assign(static_cast<std::size_t>(card.width) * card.height * 4, 236);
  place(picture, card);
  writePng(picture, file);
}

}  // namespace zv::rehearse
