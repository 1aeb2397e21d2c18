#include "platform/sdl/SdlCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "platform/sdl/SdlSystem.h"

namespace zv {
namespace {

Uint8 channel(float value) { return static_cast<Uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Vertex toSdl(const CanvasVertex& v) {
  return SDL_Vertex{{v.x, v.y}, {channel(v.color.r), channel(v.color.g), channel(v.color.b), channel(v.color.a)},
                    {v.u, v.v}};
}

// A window as large as fits in the display at the canvas's aspect ratio.
void windowSize(int logicalWidth, int logicalHeight, int& width, int& height) {
  SDL_Rect usable{0, 0, logicalWidth, logicalHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, logicalWidth, logicalHeight};
  const double scale = std::min({1.0, 0.9 * usable.w / logicalWidth, 0.9 * usable.h / logicalHeight});
  width = std::max(1, static_cast<int>(logicalWidth * scale));
  height = std::max(1, static_cast<int>(logicalHeight * scale));
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* target, int width, int height)
    : window_(window), renderer_(renderer), target_(target), width_(width), height_(height) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

std::unique_ptr<SdlCanvas> SdlCanvas::openWindow(const std::string& title, int logicalWidth, int logicalHeight) {
  if (!SdlSystem::video()) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  int width = 0, height = 0;
  windowSize(logicalWidth, logicalHeight, width, height);
  // Without a display (offscreen or dummy driver) a GPU renderer would only mean a software GL
  // loaded for nothing, for the renderer and for the window's own surface alike.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const bool headless = driver == "offscreen" || driver == "dummy";
  if (headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    Log::error(std::string("Cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer =
      headless ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    Log::error(std::string("Cannot draw into the window: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_RenderSetLogicalSize(renderer, logicalWidth, logicalHeight);
  return std::unique_ptr<SdlCanvas>(new SdlCanvas(window, renderer, nullptr, logicalWidth, logicalHeight));
}

std::unique_ptr<SdlCanvas> SdlCanvas::offscreen(int width, int height) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!target) {
    Log::error(std::string("Cannot make an offscreen picture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  if (!renderer) {
    Log::error(std::string("Cannot draw offscreen: ") + SDL_GetError());
    SDL_FreeSurface(target);
    return nullptr;
  }
  return std::unique_ptr<SdlCanvas>(new SdlCanvas(nullptr, renderer, target, width, height));
}

SdlCanvas::~SdlCanvas() {
  for (auto& [key, uploaded] : uploads_) SDL_DestroyTexture(uploaded.texture);
  SDL_DestroyRenderer(renderer_);
  if (target_) SDL_FreeSurface(target_);
  if (window_) SDL_DestroyWindow(window_);
}

void SdlCanvas::clear(Color color) {
  SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
  SDL_RenderClear(renderer_);
}

void SdlCanvas::drawTriangles(const CanvasVertex* vertices, int vertexCount, const int* indices, int indexCount,
                              const std::shared_ptr<Texture>& texture) {
  std::vector<SDL_Vertex> converted(static_cast<std::size_t>(std::max(vertexCount, 0)));
  std::transform(vertices, vertices + vertexCount, converted.begin(), toSdl);
  SDL_Texture* uploaded = texture ? upload(texture) : nullptr;
  if (texture && !uploaded) return;
  SDL_RenderGeometry(renderer_, uploaded, converted.data(), vertexCount, indices, indexCount);
}

void SdlCanvas::drawQuad(const std::array<CanvasVertex, 4>& corners, const std::shared_ptr<Texture>& texture) {
  static constexpr int indices[] = {0, 1, 2, 0, 2, 3};
  drawTriangles(corners.data(), 4, indices, 6, texture);
}

void SdlCanvas::pushClip(int x, int y, int width, int height) {
  ClipRect clip{x, y, std::max(0, width), std::max(0, height)};
  if (!clips_.empty()) {
    const ClipRect& outer = clips_.back();
    const int x1 = std::min(clip.x + clip.w, outer.x + outer.w), y1 = std::min(clip.y + clip.h, outer.y + outer.h);
    clip.x = std::max(clip.x, outer.x);
    clip.y = std::max(clip.y, outer.y);
    clip.w = std::max(0, x1 - clip.x);
    clip.h = std::max(0, y1 - clip.y);
  }
  clips_.push_back(clip);
  const SDL_Rect rect{clip.x, clip.y, clip.w, clip.h};
  SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlCanvas::popClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const ClipRect& clip = clips_.back();
  const SDL_Rect rect{clip.x, clip.y, clip.w, clip.h};
  SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlCanvas::present() {
  if (window_) SDL_RenderPresent(renderer_);
  dropStaleTextures();
}

SDL_Texture* SdlCanvas::upload(const std::shared_ptr<Texture>& texture) {
  auto& entry = uploads_[texture.get()];
  const bool sameSource = !entry.source.expired() && entry.source.lock() == texture;
  if (entry.texture && sameSource && entry.version == texture->version()) return entry.texture;
  SDL_Surface* pixels = texture->surface();
  if (entry.texture && sameSource && entry.width == pixels->w && entry.height == pixels->h) {
    SDL_UpdateTexture(entry.texture, nullptr, pixels->pixels, pixels->pitch);
  } else {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (!entry.texture) {
      Log::error(std::string("Cannot upload a picture: ") + SDL_GetError());
      uploads_.erase(texture.get());
      return nullptr;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  }
  entry.source = texture;
  entry.version = texture->version();
  entry.width = pixels->w;
  entry.height = pixels->h;
  return entry.texture;
}

void SdlCanvas::dropStaleTextures() {
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    if (it->second.source.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = uploads_.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<Texture> SdlCanvas::capture() const {
  int outW = width_, outH = height_;
  if (window_ && SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) outW = width_, outH = height_;
  outW = std::max(outW, 1);
  outH = std::max(outH, 1);
  // SDL reads its whole viewport: sized for all of the output, the picture can never be overrun.
  SDL_Surface* read = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!read) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, read->pixels, read->pitch) != 0) {
    Log::error(std::string("Cannot read the drawn picture: ") + SDL_GetError());
    SDL_FreeSurface(read);
    return nullptr;
  }
  int w = outW, h = outH;
  if (window_) viewportSize(w, h);
  if (w == outW && h == outH) return std::make_shared<Texture>(read);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (shot) {
    SDL_SetSurfaceBlendMode(read, SDL_BLENDMODE_NONE);
    SDL_Rect area{0, 0, w, h};
    SDL_BlitSurface(read, &area, shot, nullptr);
  }
  SDL_FreeSurface(read);
  return shot ? std::make_shared<Texture>(shot) : nullptr;
}

void SdlCanvas::viewportSize(int& width, int& height) const {
  // The logical size scaled to fit: the side the scale was taken from fills the output, the other
  // is rounded down, as SDL lays out its viewport.
  float scaleX = 1.0f, scaleY = 1.0f;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  const auto side = [](int logical, float scale, int output) {
    if (scale == static_cast<float>(output) / static_cast<float>(logical)) return output;
    return std::clamp(static_cast<int>(std::floor(logical * scale)), 1, output);
  };
  width = side(width_, scaleX, width);
  height = side(height_, scaleY, height);
}

bool SdlCanvas::savePng(const std::filesystem::path& file) const {
  auto shot = capture();
  return shot && shot->savePng(file);
}

}  // namespace zv
