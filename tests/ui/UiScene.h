#pragma once
#include <memory>
#include <string>

#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace zv::test {

// A world with one canvas of the given size, and a helper to add rectangles to it.
struct UiScene {
  explicit UiScene(float width = 1080, float height = 1920) {
    root = &world.createObject("Canvas");
    root->addComponent<Canvas>(Vector2{width, height});
  }

  // A child of parent (the canvas when null) with a fixed-size rectangle whose bottom-left corner
  // sits at (x, y) of the parent's rectangle.
  Object& box(const std::string& name, float x, float y, float w, float h, Object* parent = nullptr) {
    Object& o = world.createObject(name, parent ? parent : root);
    auto& rt = o.addComponent<RectTransform>();
    rt.set({0, 0}, {0, 0}, {x, y}, {x + w, y + h});
    return o;
  }

  World world;
  Object* root = nullptr;
};

}  // namespace zv::test
