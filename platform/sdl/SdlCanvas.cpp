#include "platform/sdl/SdlCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

bool sameColor(const std::array<CanvasVertex, 4>& corners) {
  return std::all_of(corners.begin(), corners.end(), [&](const CanvasVertex& v) { return v.color == corners[0].color; });
}

bool allOpaque(const SDL_Surface* surface) {
  for (int y = 0; y < surface->h; ++y) {
    const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + 3;
    for (int x = 0; x < surface->w; ++x, p += 4) {
      if (*p != 255) return false;
    }
  }
  return true;
}

// Whether `inner` lies wholly within `outer`.
bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Nearest-pixel scaling of `source` (a part of `from`) to a picture width x height, of which only
// `part` (in that picture's coordinates) is written, to `to`. Samples where SDL's own scaler does
// (16.16 steps, half a step in), so the pixels are those SDL would draw. Returns whether every
// written pixel is opaque.
bool scaleNearest(const SDL_Surface* from, const SDL_Rect& source, int width, int height, const SDL_Rect& part,
                  Uint8* to, int toPitch) {
  const int x0 = part.x, y0 = part.y, x1 = part.x + part.w, y1 = part.y + part.h;
  const Uint32 stepX = (static_cast<Uint32>(source.w) << 16) / static_cast<Uint32>(width);
  const Uint32 stepY = (static_cast<Uint32>(source.h) << 16) / static_cast<Uint32>(height);
  std::vector<int> columns(static_cast<std::size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) {
    columns[static_cast<std::size_t>(x - x0)] = source.x + static_cast<int>((stepX / 2 + static_cast<Uint32>(x) * stepX) >> 16);
  }
  Uint32 alpha = 0xFF000000u;
  int previousRow = -1;
  const std::size_t rowBytes = columns.size() * 4;
  for (int y = y0; y < y1; ++y) {
    const int row = source.y + static_cast<int>((stepY / 2 + static_cast<Uint32>(y) * stepY) >> 16);
    auto* out = reinterpret_cast<Uint32*>(to + (y - y0) * toPitch);
    if (row == previousRow) {
      std::memcpy(out, to + (y - y0 - 1) * toPitch, rowBytes);
      continue;
    }
    previousRow = row;
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) + row * from->pitch);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const Uint32 pixel = in[columns[i]];
      alpha &= pixel;
      out[i] = pixel;
    }
  }
  return (alpha & 0xFF000000u) == 0xFF000000u;  // RGBA32: alpha in the top byte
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

void SdlCanvas::setWindowSize(int width, int height) {
  if (window_) SDL_SetWindowSize(window_, width, height);
}

void SdlCanvas::setFullscreen(bool on) {
  if (!window_ || fullscreen() == on) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warning(std::string("Cannot ") + (on ? "enter" : "leave") + " full screen: " + SDL_GetError());
  }
}

bool SdlCanvas::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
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
  for (auto& [key, scaled] : prescaled_) SDL_DestroyTexture(scaled.texture);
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
  if (uploaded) SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, uploaded, converted.data(), vertexCount, indices, indexCount);
}

void SdlCanvas::drawQuad(const std::array<CanvasVertex, 4>& corners, const std::shared_ptr<Texture>& texture) {
  if (fastRectangles_ && drawUprightRect(corners, texture)) return;
  static constexpr int indices[] = {0, 1, 2, 0, 2, 3};
  drawTriangles(corners.data(), 4, indices, 6, texture);
}

// SDL's software renderer itself turns an upright rectangle of one colour into a rectangle fill or
// a picture copy, blended. Blending an opaque colour or picture gives the colour or picture
// itself, so those skip blending; a large scaled picture is scaled once per picture instead of
// once a frame (for a picture reaching out of the canvas SDL scales all of it, every frame).
bool SdlCanvas::drawUprightRect(const std::array<CanvasVertex, 4>& corners, const std::shared_ptr<Texture>& texture) {
  const CanvasVertex& a = corners[0];
  const CanvasVertex& b = corners[1];
  const CanvasVertex& c = corners[2];
  const CanvasVertex& d = corners[3];
  const bool upright = (a.y == b.y && c.y == d.y && a.x == d.x && b.x == c.x);
  if (!upright || !sameColor(corners)) return false;
  const SDL_Vertex first = toSdl(a);
  const SDL_Color color = first.color;
  if (color.a != 255 && !target_) return false;
  // Top-left and bottom-right corners, as SDL finds them.
  const auto topLeft = std::min_element(corners.begin(), corners.end(), [](const auto& p, const auto& q) {
    return p.x + p.y < q.x + q.y;
  });
  const auto bottomRight = std::max_element(corners.begin(), corners.end(), [](const auto& p, const auto& q) {
    return p.x + p.y < q.x + q.y;
  });
  const SDL_FRect area{topLeft->x, topLeft->y, bottomRight->x - topLeft->x, bottomRight->y - topLeft->y};
  if (area.w <= 0 || area.h <= 0) return false;
  if (!texture && color.a != 255) {
    blendFill(area, color.r, color.g, color.b, color.a);
    return true;
  }
  if (!texture) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
    SDL_RenderFillRectF(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
  }
  const bool modulated = color.r != 255 || color.g != 255 || color.b != 255 || color.a != 255;
  const auto texW = static_cast<float>(texture->width());
  const auto texH = static_cast<float>(texture->height());
  if (topLeft->u < 0 || topLeft->v < 0 || bottomRight->u > 1 || bottomRight->v > 1) return false;
  SDL_Rect source{static_cast<int>(topLeft->u * texW), static_cast<int>(topLeft->v * texH), 0, 0};
  source.w = static_cast<int>(bottomRight->u * texW - static_cast<float>(source.x));
  source.h = static_cast<int>(bottomRight->v * texH - static_cast<float>(source.y));
  if (source.w <= 0 || source.h <= 0) return false;  // mirrored: the general way
  const SDL_Rect target{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w),
                        static_cast<int>(area.h)};
  const bool scaled = target.w != source.w || target.h != source.h;
  const std::uint8_t mod[4] = {color.r, color.g, color.b, color.a};
  if (scaled) {
    if (!target_) return false;
    if (!modulated && drawPrescaled(texture, source, target)) return true;
    return blendScaled(texture->surface(), source, target, mod);
  }
  if (modulated) {
    if (!target_) return false;
    const SDL_Surface* picture = texture->surface();
    if (source.x + source.w > picture->w || source.y + source.h > picture->h) return false;
    blendPixels(static_cast<const Uint8*>(picture->pixels) + source.y * picture->pitch + source.x * 4, picture->pitch,
                target, mod);
    return true;
  }
  Uploaded* entry = uploadEntry(texture);
  if (!entry) return true;
  if (!entry->opaque) return false;
  SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(entry->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(entry->texture, 255);
  SDL_RenderCopyF(renderer_, entry->texture, &source, &area);
  SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
  return true;
}

// A translucent fill straight into the offscreen picture, with the arithmetic of SDL's own
// blended fill (colour weighted by alpha, plus the picture weighted by what is left, in whole
// numbers), which for this pixel format goes through a slow general loop.
void SdlCanvas::blendFill(const SDL_FRect& area, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  SDL_Rect rect{static_cast<int>(area.x), static_cast<int>(area.y), std::max(static_cast<int>(area.w), 1),
                std::max(static_cast<int>(area.h), 1)};
  const SDL_Rect limit = drawableArea();
  if (!SDL_IntersectRect(&rect, &limit, &rect)) return;
  SDL_RenderFlush(renderer_);  // what was drawn before lies below
  const auto mul = [](unsigned x, unsigned y) { return (x * y) / 255; };
  const unsigned left = 255 - a;
  // Colour added to each byte, repeated so that the loop below runs in whole vector registers.
  Uint8 add[64];
  for (int i = 0; i < 64; i += 4) {
    add[i] = static_cast<Uint8>(mul(r, a));
    add[i + 1] = static_cast<Uint8>(mul(g, a));
    add[i + 2] = static_cast<Uint8>(mul(b, a));
    add[i + 3] = a;
  }
  // (v + 1 + (v >> 8)) >> 8 is v / 255 for every product of two bytes.
  const auto kept = [left](Uint8 byte) {
    const unsigned v = left * byte;
    return static_cast<Uint8>((v + 1 + (v >> 8)) >> 8);
  };
  const std::size_t rowBytes = static_cast<std::size_t>(rect.w) * 4;
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    Uint8* p = static_cast<Uint8*>(target_->pixels) + y * target_->pitch + rect.x * 4;
    std::size_t i = 0;
    for (; i + 64 <= rowBytes; i += 64) {
      for (int k = 0; k < 64; ++k) p[i + k] = static_cast<Uint8>(kept(p[i + k]) + add[k]);
    }
    for (; i < rowBytes; ++i) p[i] = static_cast<Uint8>(kept(p[i]) + add[i & 3]);
  }
}

// A picture (rows of `pitch` bytes from `from`, at its own size) blended into the offscreen
// picture at `target`, faded or tinted by `mod`, with the arithmetic of SDL's general blending
// copy (colour and alpha scaled by the modulation, colour weighted by alpha, in whole numbers),
// which it runs for every pixel, transparent ones too.
void SdlCanvas::blendPixels(const Uint8* from, int pitch, const SDL_Rect& target, const Uint8 mod[4]) {
  const SDL_Rect limit = drawableArea();
  SDL_Rect visible;
  if (!SDL_IntersectRect(&target, &limit, &visible)) return;
  SDL_RenderFlush(renderer_);
  const int fromX = visible.x - target.x, fromY = visible.y - target.y;
  const unsigned modR = mod[0], modG = mod[1], modB = mod[2], modA = mod[3];
  for (int y = 0; y < visible.h; ++y) {
    const Uint8* in = from + (fromY + y) * pitch + fromX * 4;
    Uint8* out = static_cast<Uint8*>(target_->pixels) + (visible.y + y) * target_->pitch + visible.x * 4;
    for (int x = 0; x < visible.w; ++x, in += 4, out += 4) {
      const unsigned alpha = (in[3] * modA) / 255;
      if (alpha == 0) continue;  // leaves the pixel as it is
      unsigned r = (in[0] * modR) / 255, g = (in[1] * modG) / 255, b = (in[2] * modB) / 255;
      if (alpha < 255) {
        r = (r * alpha) / 255;
        g = (g * alpha) / 255;
        b = (b * alpha) / 255;
      }
      const unsigned left = 255 - alpha;
      out[0] = static_cast<Uint8>(r + (left * out[0]) / 255);
      out[1] = static_cast<Uint8>(g + (left * out[1]) / 255);
      out[2] = static_cast<Uint8>(b + (left * out[2]) / 255);
      out[3] = static_cast<Uint8>(alpha + (left * out[3]) / 255);
    }
  }
}

// A scaled picture that needs blending: scaled where SDL samples, then blended as SDL blends. SDL
// scales a picture inside the canvas straight onto it, clipped by its own rules: those stay SDL's.
bool SdlCanvas::blendScaled(const SDL_Surface* picture, const SDL_Rect& source, const SDL_Rect& target,
                            const Uint8 mod[4]) {
  const bool outside = !contains(canvasArea(), target);
  if (!outside && !insideClip(target)) return false;
  if (source.x + source.w > picture->w || source.y + source.h > picture->h) return false;
  const SDL_Rect part = partOnCanvas(target);
  if (part.w <= 0 || part.h <= 0) return true;
  scratch_.resize(static_cast<std::size_t>(part.w) * static_cast<std::size_t>(part.h));
  auto* pixels = reinterpret_cast<Uint8*>(scratch_.data());
  scaleNearest(picture, source, target.w, target.h, part, pixels, part.w * 4);
  blendPixels(pixels, part.w * 4, SDL_Rect{target.x + part.x, target.y + part.y, part.w, part.h}, mod);
  return true;
}

bool SdlCanvas::drawPrescaled(const std::shared_ptr<Texture>& texture, const SDL_Rect& source, const SDL_Rect& target) {
  // SDL scales into a picture of the target's size and copies that; a target inside the canvas it
  // scales straight onto it, which samples the same pixels only without blending or a clip.
  const bool outside = !contains(canvasArea(), target);
  if (!outside && !insideClip(target)) return false;
  auto& entry = prescaled_[texture.get()];
  const int key[8] = {source.x, source.y, source.w, source.h, target.x, target.y, target.w, target.h};
  const bool fresh = entry.texture && !entry.source.expired() && entry.source.lock() == texture &&
                     entry.version == texture->version() && std::equal(key, key + 4, entry.sourceRect) &&
                     std::equal(key + 4, key + 8, entry.targetRect);
  if (!fresh) {
    const SDL_Surface* pixels = texture->surface();
    if (source.x + source.w > pixels->w || source.y + source.h > pixels->h) return false;
    const SDL_Rect part = partOnCanvas(target);
    if (part.w <= 0 || part.h <= 0) return true;  // nothing of it on the canvas
    const int w = part.w, h = part.h;
    if (entry.texture && (entry.width != w || entry.height != h)) {
      SDL_DestroyTexture(entry.texture);
      entry.texture = nullptr;
    }
    if (!entry.texture) {
      entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
      if (!entry.texture) {
        prescaled_.erase(texture.get());
        return false;
      }
    }
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(entry.texture, nullptr, &out, &pitch) != 0) return false;
    entry.opaque = scaleNearest(pixels, source, target.w, target.h, part, static_cast<Uint8*>(out), pitch);
    SDL_UnlockTexture(entry.texture);
    entry.source = texture;
    entry.version = texture->version();
    std::copy(key, key + 4, entry.sourceRect);
    std::copy(key + 4, key + 8, entry.targetRect);
    entry.width = w;
    entry.height = h;
    entry.x = target.x + part.x;
    entry.y = target.y + part.y;
  }
  if (!outside && !entry.opaque) return false;
  SDL_SetTextureBlendMode(entry.texture, entry.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const SDL_Rect at{entry.x, entry.y, entry.width, entry.height};
  SDL_RenderCopy(renderer_, entry.texture, nullptr, &at);
  return true;
}

SDL_Rect SdlCanvas::canvasArea() const { return {0, 0, width_, height_}; }

SDL_Rect SdlCanvas::drawableArea() const {
  const SDL_Rect canvas = canvasArea();
  if (clips_.empty()) return canvas;
  const ClipRect& clip = clips_.back();
  const SDL_Rect clipped{clip.x, clip.y, clip.w, clip.h};
  SDL_Rect area{0, 0, 0, 0};
  SDL_IntersectRect(&clipped, &canvas, &area);
  return area;
}

bool SdlCanvas::insideClip(const SDL_Rect& area) const {
  if (clips_.empty()) return true;
  const ClipRect& clip = clips_.back();
  return contains(SDL_Rect{clip.x, clip.y, clip.w, clip.h}, area);
}

SDL_Rect SdlCanvas::partOnCanvas(const SDL_Rect& target) const {
  const int x0 = std::max(0, -target.x), y0 = std::max(0, -target.y);
  const int x1 = std::min(target.w, width_ - target.x), y1 = std::min(target.h, height_ - target.y);
  return {x0, y0, x1 - x0, y1 - y0};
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
  Uploaded* entry = uploadEntry(texture);
  return entry ? entry->texture : nullptr;
}

SdlCanvas::Uploaded* SdlCanvas::uploadEntry(const std::shared_ptr<Texture>& texture) {
  auto& entry = uploads_[texture.get()];
  const bool sameSource = !entry.source.expired() && entry.source.lock() == texture;
  if (entry.texture && sameSource && entry.version == texture->version()) return &entry;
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
    // Smooth in a window scaled to fit; offscreen pictures sample their nearest pixel (and
    // drawPrescaled relies on that).
    SDL_SetTextureScaleMode(entry.texture, window_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  entry.source = texture;
  entry.version = texture->version();
  entry.width = pixels->w;
  entry.height = pixels->h;
  entry.opaque = allOpaque(pixels);
  return &entry;
}

void SdlCanvas::dropStaleTextures() {
  const auto drop = [](auto& entries) {
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.source.expired()) {
        SDL_DestroyTexture(it->second.texture);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
  };
  drop(uploads_);
  drop(prescaled_);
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
