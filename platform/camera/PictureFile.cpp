/*
 * Loads a picture with SDL_image, converts it to RGBA and copies it into a tightly packed frame,
 * releasing both SDL surfaces on the way.
 */
#include "platform/camera/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace zv {

std::unique_ptr<CameraFrame> readPictureFile(const std::filesystem::path& file, std::string& error) {
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) {
    error = file.string() + ": " + IMG_GetError();
    return nullptr;
  }
  // RGBA32 means bytes in the order R, G, B, A on either endianness.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    error = file.string() + ": " + SDL_GetError();
    return nullptr;
  }
  auto frame = std::make_unique<CameraFrame>();
  frame->width = rgba->w;
  frame->height = rgba->h;
  const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
  frame->rgba.resize(rowBytes * static_cast<std::size_t>(rgba->h));
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be larger than width * 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(frame->rgba.data() + rowBytes * y, static_cast<const std::uint8_t*>(rgba->pixels) + rgba->pitch * y, rowBytes);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return frame;
}

}  // namespace zv
