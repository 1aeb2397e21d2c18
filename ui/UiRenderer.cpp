/*
 * Walks the UI trees of a world and paints them onto one canvas. Each frame drawFrame calls
 * render, which clears the canvas, lays out each top-level tree and then draws it recursively, and
 * afterwards presents the result. Every draw call resolves its object against the parent's node,
 * so an object that resolves to nothing takes its whole subtree with it.
 */
#include "ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/DrawContext.h"
#include "ui/Graphic.h"
#include "ui/LayoutController.h"
#include "ui/ScrollView.h"
#include "ui/Selectable.h"
#include "ui/UiNode.h"

namespace zv {

UiRenderer::UiRenderer(World& world, std::shared_ptr<SdlCanvas> canvas)
    : world_(world), canvas_(std::move(canvas)), fonts_(world.assets().root()) {}

UiRenderer& UiRenderer::install(World& world, std::shared_ptr<SdlCanvas> canvas) {
  if (!canvas) Log::error("The UI has no canvas to draw on; nothing will be drawn");
  return world.installService(std::make_shared<UiRenderer>(world, std::move(canvas)), FrameStage::Render,
                              &UiRenderer::drawFrame);
}

void UiRenderer::drawFrame() {
  if (!hasCanvas()) return;
  render();
  canvas().present();
}

void UiRenderer::render() {
  if (!canvas_) return;
  canvas_->clear(clearColor);
  const auto w = static_cast<float>(canvas_->width());
  const auto h = static_cast<float>(canvas_->height());
  for (auto* canvas : UiNode::canvases(world_)) {
    // Layout has to run before draw, which reads the rectangles it sets.
    LayoutController::applyTree(canvas->object());
    draw(canvas->object(), UiNode{{}, UiNode::canvasToTarget(*canvas, w, h), 1.0f});
  }
}

void UiRenderer::draw(Object& object, const UiNode& parent) {
  auto node = UiNode::resolve(object, parent);
  if (!node) return;
  // Tints are refreshed before the graphics are drawn, so a change of state shows in the same
  // frame.
  for (auto* selectable : object.getComponents<Selectable>()) {
    if (selectable->alive()) selectable->refreshTint();
  }
  const DrawContext context{*canvas_, fonts_, node->toTarget, node->rect, node->alpha};
  for (auto* graphic : object.getComponents<Graphic>()) {
    if (graphic->alive() && graphic->enabled()) graphic->draw(context);
  }
  auto* scroll = object.getComponent<ScrollView>();
  const bool clip = scroll && scroll->enabled() && scroll->clipContent;
  // Pushed after the object's own graphics, so only the children are clipped; the matching pop
  // below keeps the clip stack balanced for the siblings.
  if (clip) pushClip(*node);
  for (auto* child : object.children()) draw(*child, *node);
  if (clip) canvas_->popClip();
}

void UiRenderer::pushClip(const UiNode& node) {
  // The rectangle's bounding box on the target: exact for viewports that are not turned.
  const Rect& r = node.rect;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const Vector2 corners[] = {{r.x, r.y}, {r.xMax(), r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}};
  for (Vector2 corner : corners) {
    const Vector2 p = node.toTarget.apply(corner);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Rounds the edges and subtracts, rather than rounding the size: edges 10.4 and 20.6 give left
  // 10 and width 11, ending exactly at the rounded right edge 21.
  const int left = static_cast<int>(std::lround(x0)), top = static_cast<int>(std::lround(y0));
  canvas_->pushClip(left, top, static_cast<int>(std::lround(x1)) - left, static_cast<int>(std::lround(y1)) - top);
}

bool UiRenderer::saveScreenshot(const std::filesystem::path& file) {
  if (!canvas_) {
    Log::error("Cannot write " + file.string() + ": the UI has no canvas");
    return false;
  }
  // Renders afresh without presenting, so the picture holds the current state and the frame on
  // screen is not replaced.
  render();
  return canvas_->savePng(file);
}

}  // namespace zv
