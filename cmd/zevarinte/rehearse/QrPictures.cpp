#include "QrPictures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <qrencode.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zv::rehearse {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kModule = 10;  // pixels a module

struct Picture {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(kWidth * kHeight * 4);
  void fill(int x0, int y0, int w, int h, std::uint8_t grey) {
    for (int y = std::max(y0, 0); y < std::min(y0 + h, kHeight); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x0 + w, kWidth); ++x) {
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        p[0] = p[1] = p[2] = grey;
        p[3] = 255;
      }
    }
  }
};

Picture card() {
  Picture picture;
  picture.fill(0, 0, kWidth, kHeight, 96);             // a dark desk
  picture.fill(120, 40, kWidth - 240, kHeight - 80, 236);  // the printed card
  return picture;
}

void save(const Picture& picture, const std::filesystem::path& file) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()), kWidth, kHeight,
                                                            32, kWidth * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw std::runtime_error(std::string("no picture: ") + SDL_GetError());
  const int result = IMG_SavePNG(surface, file.string().c_str());
  SDL_FreeSurface(surface);
  if (result != 0) throw std::runtime_error("the picture " + file.string() + " cannot be written: " + IMG_GetError());
}

}  // namespace

void writeQrPicture(const std::string& text, const std::filesystem::path& file) {
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code) throw std::runtime_error("no QR code for \"" + text + "\"");
  const int size = code->width * kModule;
  if (size > kHeight - 100) throw std::runtime_error("the QR code for \"" + text + "\" is too large for the card");
  Picture picture = card();
  const int left = (kWidth - size) / 2, top = (kHeight - size) / 2;
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      if (code->data[y * code->width + x] & 1) picture.fill(left + x * kModule, top + y * kModule, kModule, kModule, 16);
    }
  }
  save(picture, file);
}

void writeBlankPicture(const std::filesystem::path& file) { save(card(), file); }

}  // namespace zv::rehearse
