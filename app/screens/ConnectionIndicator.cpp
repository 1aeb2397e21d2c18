/*
 * Builds a strip on a canvas of its own and fades it as the shared show state reports the server
 * lost or back. The state is polled each frame, and a fade starts only when it differs from what
 * was last shown.
 */
#include "app/screens/ConnectionIndicator.h"

#include "app/screens/ScreenStyle.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "shared/ServerData.h"
#include "tween/Tweens.h"
#include "ui/Canvas.h"
#include "ui/FadeGroup.h"
#include "ui/Image.h"

namespace zv {

ConnectionIndicator& ConnectionIndicator::build(World& world, std::shared_ptr<zv::ServerData> state) {
  World::ConstructionScope scope(world);
  Object& root = world.createObject("ConnectionIndicator");
  root.addComponent<Canvas>(Vector2{ScreenStyle::Width, ScreenStyle::Height}, SortOrder);
  auto& indicator = root.addComponent<ConnectionIndicator>();
  indicator.ServerData = std::move(state);

  Object& strip = ScreenStyle::box(root, ObjectName, 90, ScreenStyle::Height - 176, 900, 140);
  auto& group = strip.addComponent<FadeGroup>();
  // Must agree with shown_ starting false: Update acts on changes, so a strip that began visible
  // would stay so until an outage had come and gone.
  group.alpha = 0;
  group.blocksRaycasts = false;
  indicator.Group = &group;
  auto& pill = strip.addComponent<Image>();
  pill.color = ScreenStyle::panelRaised;  // opaque: what lies below does not show through the words
  pill.raycastTarget = false;
  ScreenStyle::rect(strip, "Mark", 0, 0, 12, 140, ScreenStyle::accent).raycastTarget = false;
  auto& label = ScreenStyle::label(strip, "Text", Message, 40, 0, 840, 140, 44, ScreenStyle::ink, zv::Text::Align::Center);
  label.vertical = zv::Text::Align::Center;
  label.minFontSize = 30;
  return indicator;
}

void ConnectionIndicator::Update() {
  const bool unreachable = ServerData && ServerData->ServerUnreachable;
  if (unreachable == shown_ || !Group) return;
  shown_ = unreachable;
  // An answer that comes during the fade in would otherwise leave two tweens driving the same
  // alpha, one towards 1 and one towards 0.
  Tweens::kill(*Group);
  Tweens::fade(*Group, unreachable ? 1.0f : 0.0f, 0.4f);
}

}  // namespace zv
