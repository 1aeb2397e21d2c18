/*
 * Lays the cues out as clickable blocks along the container. buildAll turns start times into
 * fractions of the sheet's duration, and buildOne clones, places, labels and wires one block for
 * each pair of neighbouring entries.
 */
#include "console/TimelineBuilder.h"

#include "console/Timecodes.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {

bool TimelineBuilder::buildAll(const Timecodes* sheet) const {
  // The duration divides every start below, so a sheet that did not come through parse is stopped
  // here.
  if (!sheet || sheet->Duration() <= 0) {
    Log::error("The console has no usable cue sheet: no timeline");
    return false;
  }
  const auto duration = static_cast<float>(sheet->Duration());
  const auto& cues = sheet->Timecode;
  for (std::size_t i = 0; i + 1 < cues.size(); ++i) {
    // With a duration of 200, a cue from 50 to 80 seconds spans 0.25 to 0.4 of the width.
    const float start = static_cast<float>(Timecodes::ToSeconds(cues[i])) / duration;
    const float end = static_cast<float>(Timecodes::ToSeconds(cues[i + 1])) / duration;
    buildOne(cues[i], start, end, cues[i].MarkerName);
  }
  return true;
}

void TimelineBuilder::buildOne(const Timecode& tc, float start, float end, const std::string& name) const {
  if (!container_) return;
  Object* block = world_.instantiate(template_, container_);
  if (!block) return;
  if (auto* rect = block->getComponent<RectTransform>()) {
    rect->anchorMin = {start, 0.0f};
    rect->anchorMax = {end, 1.0f};
  }
  if (block->childCount() > 0) {
    if (auto* label = block->child(0)->getComponent<Text>()) label->text = name;
  }
  block->setAsFirstSibling();
  if (auto* button = block->getComponent<Button>()) {
    const auto seconds = static_cast<float>(Timecodes::ToSeconds(tc));
    // Captures copies of the callback and the time, so a click needs neither this builder nor the
    // cue sheet to be still alive.
    button->onClick.add([seek = seek_, seconds] { seek(seconds); });
  }
}

}  // namespace zv
