#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/CanvasVertex.h"
#include "engine/Color.h"
#include "platform/sdl/Texture.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace zv {

// Where the UI is drawn: a window showing a fixed logical resolution scaled to fit (letterboxed),
// or an offscreen picture of that resolution that needs no display at all (tests, screenshots).
// Coordinates are logical pixels with y growing downwards.
class SdlCanvas {
 public:
  // Null, with an error logged, when no window can be made.
  static std::unique_ptr<SdlCanvas> openWindow(const std::string& title, int logicalWidth, int logicalHeight);
  // Software rendering into memory; works with any or no video driver.
  static std::unique_ptr<SdlCanvas> offscreen(int width, int height);
  ~SdlCanvas();
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool hasWindow() const { return window_ != nullptr; }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }

  void clear(Color color);
  // Triangles given by indices into vertices (three a triangle); untextured when texture is null.
  void drawTriangles(const CanvasVertex* vertices, int vertexCount, const int* indices, int indexCount,
                     const std::shared_ptr<Texture>& texture);
  // Corners in order: top-left, top-right, bottom-right, bottom-left of the picture.
  void drawQuad(const std::array<CanvasVertex, 4>& corners, const std::shared_ptr<Texture>& texture);
  // Limits drawing to a rectangle (logical pixels) inside the current limit, until popClip.
  void pushClip(int x, int y, int width, int height);
  void popClip();
  // Shows the frame in the window; a no-op offscreen.
  void present();
  // Window only (no-ops offscreen): the window's own size in screen pixels, and full screen on the
  // window's display at its desktop resolution, the picture letterboxed as in the window.
  void setWindowSize(int width, int height);
  void setFullscreen(bool on);
  bool fullscreen() const;
  // On (the default), upright rectangles take cheaper routes that draw the same pixels: opaque
  // fills and pictures without blending, and large scaled pictures offscreen scaled once per
  // picture and cached. Off, every quad goes the general way (the reference to compare with).
  void setFastRectangles(bool on) { fastRectangles_ = on; }

  // The drawn picture at the canvas's pixel size (offscreen: the logical size).
  std::shared_ptr<Texture> capture() const;
  bool savePng(const std::filesystem::path& file) const;

 private:
  SdlCanvas(SDL_Window* window, SDL_Renderer* renderer, SDL_Surface* target, int width, int height);
  struct Uploaded;
  struct Prescaled;
  SDL_Texture* upload(const std::shared_ptr<Texture>& texture);
  Uploaded* uploadEntry(const std::shared_ptr<Texture>& texture);
  bool drawUprightRect(const std::array<CanvasVertex, 4>& corners, const std::shared_ptr<Texture>& texture);
  void blendFill(const SDL_FRect& area, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  void blendPixels(const std::uint8_t* from, int pitch, const SDL_Rect& target, const std::uint8_t mod[4]);
  bool blendScaled(const SDL_Surface* picture, const SDL_Rect& source, const SDL_Rect& target,
                   const std::uint8_t mod[4]);
  bool drawPrescaled(const std::shared_ptr<Texture>& texture, const SDL_Rect& source, const SDL_Rect& target);
  SDL_Rect canvasArea() const;
  // Where drawing lands: the innermost clip, within the canvas.
  SDL_Rect drawableArea() const;
  // Whether area lies within the innermost clip (or there is none).
  bool insideClip(const SDL_Rect& area) const;
  // The part of a picture drawn at target that lies on the canvas, in the target's coordinates.
  SDL_Rect partOnCanvas(const SDL_Rect& target) const;
  void dropStaleTextures();
  // The drawn area of the window in output pixels; width and height come in as the output's size.
  void viewportSize(int& width, int& height) const;

  struct Uploaded {
    std::weak_ptr<Texture> source;
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    int width = 0;
    int height = 0;
    bool opaque = false;  // every pixel's alpha is 255
  };
  // A picture already scaled to where it is drawn, only the part inside the canvas.
  struct Prescaled {
    std::weak_ptr<Texture> source;
    SDL_Texture* texture = nullptr;
    std::uint32_t version = 0;
    int sourceRect[4] = {};
    int targetRect[4] = {};
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool opaque = false;
  };

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* target_ = nullptr;  // offscreen only
  int width_ = 0;
  int height_ = 0;
  std::unordered_map<const Texture*, Uploaded> uploads_;
  std::unordered_map<const Texture*, Prescaled> prescaled_;
  bool fastRectangles_ = true;
  std::vector<std::uint32_t> scratch_;  // a scaled picture on its way to being blended
  struct ClipRect {
    int x, y, w, h;
  };
  std::vector<ClipRect> clips_;
};

}  // namespace zv
