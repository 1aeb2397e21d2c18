#pragma once
#include <filesystem>
#include <memory>

#include "engine/Color.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/SdlCanvas.h"

namespace zv {

class Object;
class World;
struct UiNode;

// Draws every canvas of a world onto an SdlCanvas: canvases bottom first, each tree parent before
// children and children in sibling order, so later siblings lie on top. Layout controllers are
// applied first. Installed, it draws and presents once a frame (the Render stage).
class UiRenderer {
 public:
  UiRenderer(World& world, std::shared_ptr<SdlCanvas> canvas);
  // Makes the world's renderer, replacing any earlier one; it draws in the Render stage.
  static UiRenderer& install(World& world, std::shared_ptr<SdlCanvas> canvas);

  Color clearColor = Color::rgb(18, 18, 22);

  void render();
  // The frame step: render and present, when there is a canvas.
  void drawFrame();
  // Draws the current state and writes it as a PNG.
  bool saveScreenshot(const std::filesystem::path& file);

  // False when it was given no canvas (one that could not be made): then it draws nothing.
  bool hasCanvas() const { return canvas_ != nullptr; }
  SdlCanvas& canvas() const { return *canvas_; }
  const std::shared_ptr<SdlCanvas>& sharedCanvas() const { return canvas_; }
  FontLibrary& fonts() { return fonts_; }

 private:
  void draw(Object& object, const UiNode& parent);
  void pushClip(const UiNode& node);

  World& world_;
  std::shared_ptr<SdlCanvas> canvas_;
  FontLibrary fonts_;
};

}  // namespace zv
