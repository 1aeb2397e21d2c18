/*
 * Draws text as a QR code into an RGBA buffer and saves such buffers as PNG. The library's module
 * grid is scaled up pixel by pixel, and writeQrPng() passes the finished picture on to writePng().
 */
#include "platform/qr/QrPicture.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

#include <SDL.h>
#include <SDL_image.h>

namespace zv {
namespace {

using QrCodePtr = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

QrCodePtr encode(const std::string& text) {
  // Version 0 lets the library pick the smallest symbol that fits the text; null means it failed.
  QrCodePtr code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code) throw std::runtime_error("cannot encode a QR code for a text of " + std::to_string(text.size()) + " bytes");
  return code;
}

}  // namespace

CameraFrame makeQrPicture(const std::string& text, int moduleSize, int margin) {
  if (moduleSize <= 0 || margin < 0) throw std::runtime_error("QR picture needs a positive module size and a margin >= 0");
  const auto code = encode(text);
  const int modules = code->width;
  // A code of 21 modules with margin 4 and module size 8 gives (21 + 8) * 8 = 232 pixels a side.
  const int side = (modules + 2 * margin) * moduleSize;
  CameraFrame picture;
  picture.width = side;
  picture.height = side;
  // All 255 is opaque white, so the loop clears only the colour bytes of dark modules and leaves
  // alpha alone.
  picture.rgba.assign(static_cast<std::size_t>(side) * side * 4, 255);
  for (int y = 0; y < side; ++y) {
    // Negative inside the margin: with size 8 and margin 4, rows 0 to 31 give -4 to -1 and row 32
    // gives 0.
    const int my = y / moduleSize - margin;
    for (int x = 0; x < side; ++x) {
      const int mx = x / moduleSize - margin;
      // The range tests come first to keep the index inside the grid; the lowest bit of a module's
      // byte is its colour.
      const bool dark = mx >= 0 && my >= 0 && mx < modules && my < modules && (code->data[my * modules + mx] & 1);
      if (!dark) continue;
      auto* pixel = &picture.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
      pixel[0] = pixel[1] = pixel[2] = 0;
    }
  }
  return picture;
}

void writePng(const CameraFrame& picture, const std::filesystem::path& path) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
    throw std::runtime_error("cannot write " + path.string() + ": not an RGBA picture");
  // The surface borrows the picture's pixels without copying them, so the picture must outlive it.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()),
                                                            picture.width, picture.height, 32, picture.width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw std::runtime_error("cannot write " + path.string() + ": " + SDL_GetError());
  const int written = IMG_SavePNG(surface, path.string().c_str());
  // Freed before the result is checked, so the throw below does not leak it.
  SDL_FreeSurface(surface);
  if (written != 0) throw std::runtime_error("cannot write " + path.string() + ": " + IMG_GetError());
}

void writeQrPng(const std::string& text, const std::filesystem::path& path, int moduleSize, int margin) {
  writePng(makeQrPicture(text, moduleSize, margin), path);
}

}  // namespace zv
