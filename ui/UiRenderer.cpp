#include "ui/UiRenderer.h"

#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/DrawContext.h"
#include "ui/Graphic.h"
#include "ui/LayoutController.h"
#include "ui/Selectable.h"
#include "ui/UiNode.h"

namespace zv {

UiRenderer::UiRenderer(World& world, std::shared_ptr<SdlCanvas> canvas)
    : world_(world), canvas_(std::move(canvas)), fonts_(world.assets().root()) {}

UiRenderer& UiRenderer::install(World& world, std::shared_ptr<SdlCanvas> canvas) {
  if (auto* existing = world.service<UiRenderer>()) {
    existing->canvas_ = std::move(canvas);
    return *existing;
  }
  auto renderer = std::make_shared<UiRenderer>(world, std::move(canvas));
  world.setService(renderer);
  world.addFrameHook(FrameStage::Render, [raw = renderer.get()] {
    raw->render();
    raw->canvas().present();
  });
  return *renderer;
}

void UiRenderer::render() {
  canvas_->clear(clearColor);
  const auto w = static_cast<float>(canvas_->width());
  const auto h = static_cast<float>(canvas_->height());
  for (auto* canvas : UiNode::canvases(world_)) {
    LayoutController::applyTree(canvas->object());
    draw(canvas->object(), UiNode{{}, UiNode::canvasToTarget(*canvas, w, h), 1.0f});
  }
}

void UiRenderer::draw(Object& object, const UiNode& parent) {
  auto node = UiNode::resolve(object, parent);
  if (!node) return;
  for (auto* selectable : object.getComponents<Selectable>()) {
    if (selectable->alive()) selectable->refreshTint();
  }
  const DrawContext context{*canvas_, fonts_, node->toTarget, node->rect, node->alpha};
  for (auto* graphic : object.getComponents<Graphic>()) {
    if (graphic->alive() && graphic->enabled()) graphic->draw(context);
  }
  for (auto* child : object.children()) draw(*child, *node);
}

bool UiRenderer::saveScreenshot(const std::filesystem::path& file) {
  render();
  return canvas_->savePng(file);
}

}  // namespace zv
