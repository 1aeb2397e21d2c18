/*
 * Decodes pictures with SDL_image, or builds them from raw bytes, and holds each as an RGBA32
 * surface that the object owns. The constructor and replace() convert what they are given first,
 * so pixel() and setPixels() can count on four bytes a pixel. Replacing or rewriting the pixels
 * raises the version, which tells users of the picture to fetch it again. Asset loading can go
 * through a process-wide shelf of weak references, guarded by a mutex.
 */
#include "platform/sdl/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "engine/AssetStore.h"
#include "engine/Log.h"
#include "platform/sdl/SdlSystem.h"

namespace zv {
namespace {

// Consumes its argument: the surface comes back as it is, or is freed even when the conversion
// fails. A null result therefore leaves the caller nothing to free.
SDL_Surface* toRgba(SDL_Surface* surface) {
  if (!surface || surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  return converted;
}

SDL_Surface* blankSurface(int width, int height) {
  return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

Texture::Texture(SDL_Surface* surface) : surface_(toRgba(surface)) {
  // A null surface or a failed conversion becomes one transparent pixel, so that width() and
  // pixel() have a surface to read.
  if (!surface_) surface_ = blankSurface(1, 1);
}

Texture::~Texture() { SDL_FreeSurface(surface_); }

namespace {

struct FilePictureShelf {
  std::mutex lock;
  bool sharing = false;
  // Weak, so the shelf keeps no picture alive; an expired entry stays until its file is loaded
  // again or sharing is turned off.
  std::map<std::string, std::weak_ptr<Texture>> pictures;  // by file
};

FilePictureShelf& shelf() {
  static FilePictureShelf instance;
  return instance;
}

}  // namespace

void Texture::shareFilePictures(bool share) {
  std::lock_guard<std::mutex> guard(shelf().lock);
  shelf().sharing = share;
  if (!share) shelf().pictures.clear();
}

std::shared_ptr<Texture> Texture::loadAsset(AssetStore& store, std::string_view path) {
  auto file = store.resolve(path, {".png", ".jpg", ".jpeg", ""});
  if (!file) return nullptr;
  auto& shared = shelf();
  // Held while the file is decoded, so two threads asking for the same picture decode it once when
  // sharing is on.
  std::lock_guard<std::mutex> guard(shared.lock);
  if (!shared.sharing) return fromFile(*file);
  if (auto picture = shared.pictures[file->string()].lock()) return picture;
  auto picture = fromFile(*file);
  if (picture) shared.pictures[file->string()] = picture;
  return picture;
}

std::shared_ptr<Texture> Texture::fromFile(const std::filesystem::path& file) {
  SdlSystem::images();
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) {
    Log::error("Cannot read picture " + file.string() + ": " + IMG_GetError());
    return nullptr;
  }
  return std::make_shared<Texture>(loaded);
}

std::shared_ptr<Texture> Texture::fromMemory(const void* data, std::size_t size) {
  SdlSystem::images();
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_Surface* loaded = stream ? IMG_Load_RW(stream, 1) : nullptr;
  if (!loaded) {
    Log::error(std::string("Cannot decode picture: ") + IMG_GetError());
    return nullptr;
  }
  return std::make_shared<Texture>(loaded);
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0) return nullptr;
  auto texture = std::make_shared<Texture>(blankSurface(width, height));
  if (rgba) texture->setPixels(rgba);
  return texture;
}

int Texture::width() const { return surface_->w; }
int Texture::height() const { return surface_->h; }

std::uint32_t Texture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  // Rows are pitch bytes apart, which can be more than width * 4.
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
  const std::uint8_t* p = row + x * 4;
  // Red ends up in the top byte and alpha in the lowest: opaque red reads as 0xFF0000FF.
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void Texture::setPixels(const std::uint8_t* rgba) {
  const int rowBytes = surface_->w * 4;
  for (int y = 0; y < surface_->h; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch, rgba + y * rowBytes,
                rowBytes);
  }
  ++version_;
}

void Texture::replace(SDL_Surface* surface) {
  SDL_Surface* converted = toRgba(surface);
  // On failure the old picture and its version stay.
  if (!converted) return;
  SDL_FreeSurface(surface_);
  surface_ = converted;
  ++version_;
}

bool Texture::savePng(const std::filesystem::path& file) const {
  SdlSystem::images();
  if (IMG_SavePNG(surface_, file.string().c_str()) != 0) {
    Log::error("Cannot write " + file.string() + ": " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace zv
