#include "QrPictures.h"

#include <algorithm>
#include <stdexcept>

#include "platform/qr/QrPicture.h"

namespace zv::rehearse {
namespace {

struct Layout {
  int width, height;
  int module;  // pixels a module
  int margin;  // modules of white card around the code
  int blankCard;
};

Layout layoutOf(PictureSize size) {
  if (size == PictureSize::Small) return {120, 120, 3, 3, 80};
  return {640, 480, 10, 5, 360};
}

CameraFrame desk(const Layout& layout) {
  CameraFrame picture;
  picture.width = layout.width;
  picture.height = layout.height;
  picture.rgba.assign(static_cast<std::size_t>(layout.width) * layout.height * 4, 255);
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

void writeQrPicture(const std::string& text, const std::filesystem::path& file, PictureSize size) {
  const Layout layout = layoutOf(size);
  CameraFrame picture = desk(layout);
  place(picture, makeQrPicture(text, layout.module, layout.margin));
  writePng(picture, file);
}

void writeBlankPicture(const std::filesystem::path& file, PictureSize size) {
  const Layout layout = layoutOf(size);
  CameraFrame picture = desk(layout);
  CameraFrame card;
  card.width = card.height = layout.blankCard;
  card.rgba.assign(static_cast<std::size_t>(card.width) * card.height * 4, 236);
  place(picture, card);
  writePng(picture, file);
}

}  // namespace zv::rehearse
