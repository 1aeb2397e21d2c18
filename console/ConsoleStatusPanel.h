#pragma once
#include <string>

#include "console/ConsoleView.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace zv {

class Image;
class Object;
class PCAppManager;
class RectTransform;
class StatusWriter;
class Text;

// What an operator reads at a glance besides the transport: the derived status, the cue under the
// play position, position and length, the server's reachability, the wall clock, a running jingle,
// and the current cue's block lit on the timeline.
class ConsoleStatusPanel : public Component {
 public:
  Ref<PCAppManager> manager;  // read through its view() only
  Ref<Object> timeline;       // the container of the cue blocks, lit by the playing cue
  Ref<Text> statusLabel;
  Ref<Text> cueLabel;
  Ref<Text> positionLabel;
  Ref<Text> serverLabel;
  Ref<Image> serverLight;
  Ref<Text> clockLabel;
  Ref<Text> jingleLabel;
  Ref<Text> itemsLabel;
  Ref<Text> waitLabel;
  Ref<Text> presenceLabel;
  Ref<RectTransform> playhead;
  Ref<StatusWriter> statusWriter;
  Ref<Object> alarm;  // shown while alarmText() has something to say
  Ref<Text> alarmLabel;

  // What needs the operator's attention now, or "".
  std::string alarmText(const ConsoleView& view) const;

 protected:
  void Update() override;

 private:
  void updateServer(const ConsoleView& view);
  void updateAlarm(const ConsoleView& view);
  void updateTimeline(const ConsoleView& view);
};

}  // namespace zv
