#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/Asset.h"

struct SDL_Surface;

namespace zv {

class AssetStore;

// A picture in memory (RGBA, 8 bits a channel), shared by path through the asset store
// ("Textures/Voting/duca" finds Textures/Voting/duca.png or .jpg). Canvases upload it on first draw
// and again whenever version() changes, so a camera feed or a copied render target can update it.
class Texture : public Asset {
 public:
  // Takes ownership of the surface, converting it to RGBA when needed.
  explicit Texture(SDL_Surface* surface);
  ~Texture() override;

  static std::shared_ptr<Texture> loadAsset(AssetStore& store, std::string_view path);
  // Pictures loaded as assets from files are never drawn into, so a process that runs many phones
  // side by side lets all their asset stores share one copy of each file's picture. Off by default:
  // a process of one phone loads its own, and a store that unloads a picture frees it.
  static void shareFilePictures(bool share);
  // Null, with an error logged, when the file cannot be read or decoded.
  static std::shared_ptr<Texture> fromFile(const std::filesystem::path& file);
  static std::shared_ptr<Texture> fromMemory(const void* data, std::size_t size);
  // Row-major RGBA bytes, width * height * 4 of them; null pixels give a transparent picture.
  static std::shared_ptr<Texture> fromPixels(int width, int height, const std::uint8_t* rgba = nullptr);

  int width() const;
  int height() const;
  SDL_Surface* surface() const { return surface_; }
  std::uint32_t version() const { return version_; }

  // RGBA of one pixel; out of range reads as transparent black.
  std::uint32_t pixel(int x, int y) const;
  void setPixels(const std::uint8_t* rgba);
  // Replaces the picture (any size); bumps the version.
  void replace(SDL_Surface* surface);
  // Call after writing into surface() directly.
  void markChanged() { ++version_; }

  bool savePng(const std::filesystem::path& file) const;

 private:
  SDL_Surface* surface_ = nullptr;
  std::uint32_t version_ = 1;
};

}  // namespace zv
