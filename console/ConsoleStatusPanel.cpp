/*
 * Refreshes the operator's labels, lights and timeline blocks once a frame from a single snapshot
 * taken of the manager. Update() fetches that ConsoleView, fills the plain labels itself, then
 * hands the same view to the server, timeline and alarm helpers, so what they show belongs to one
 * moment. The helpers write only to UI objects; nothing flows back into the show. A label, light
 * or container that is not set is skipped, so a scene may leave some out.
 */
#include "console/ConsoleStatusPanel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "console/AnswerLimit.h"
#include "console/ClockText.h"
#include "console/ConsoleColors.h"
#include "console/PCAppManager.h"
#include "console/StatusWriter.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "server/Protocol.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {
namespace {

// Compared with a block's width as laid out in its container, not with the length of its name.
constexpr float kNarrowestNamedBlock = 60.0f;

// The playing cue's block: its colour a third of the way to white, so its name stays readable.
Color lit(Color c) { return {c.r + (1 - c.r) * 0.35f, c.g + (1 - c.g) * 0.35f, c.b + (1 - c.b) * 0.35f, 1.0f}; }

std::string wallClock() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace

// Without a manager or a cue sheet the panel is left as it stands: labels keep their last text.
// The helpers called at the end dereference view.sheet unchecked, so this early return must stay
// ahead of them.
void ConsoleStatusPanel::Update() {
  if (!manager) return;
  const ConsoleView view = manager->view();
  if (!view.sheet) return;
  const auto& sheet = *view.sheet;
  if (statusLabel) statusLabel->text = view.status;
  if (cueLabel) cueLabel->text = view.cue ? sheet.Timecode[*view.cue].MarkerName : "(tra due cue)";
  if (positionLabel) positionLabel->text = formatClock(view.position) + " / " + formatClock(sheet.Duration());
  if (clockLabel) clockLabel->text = wallClock();
  if (jingleLabel) jingleLabel->text = view.jinglePlaying ? "Jingle in corso: telefoni in attesa" : "";
  if (itemsLabel) itemsLabel->text = "Prove raccolte: " + std::to_string(view.clues);
  if (presenceLabel) {
    std::string text = "Telefoni collegati: " + (view.phonesOnline ? std::to_string(*view.phonesOnline) : "?");
    // The count is set only while the derived status is one of the branching votes; otherwise the
    // label ends after the phones.
    if (view.voted) text += " · hanno votato: " + std::to_string(*view.voted);
    presenceLabel->text = text;
  }
  if (waitLabel) {
    // As the latest items answer gave it; red when it holds the phones with no jingle running.
    const bool held = view.wait == protocol::kWaitYes;
    // Any value other than the two protocol words reads "?", including the empty string before the
    // first items answer.
    waitLabel->text = std::string("Telefoni in attesa: ") + (held ? "SÌ" : view.wait == protocol::kWaitNo ? "no" : "?");
    waitLabel->color = held && !view.sequenceRunning ? ConsoleColors::bad : ConsoleColors::dim;
  }
  updateServer(view);
  updateTimeline(view);
  updateAlarm(view);
}

// Joins whatever is wrong now into one line, so a lost audio device and a refused status can show
// together. An empty result is meaningful: updateAlarm hides the alarm on it.
std::string ConsoleStatusPanel::alarmText(const ConsoleView& view) const {
  std::string text;
  auto add = [&text](const std::string& line) { text += (text.empty() ? "" : " · ") + line; };
  if (view.audioLost) add("AUDIO PERSO: il dispositivo audio non risponde");
  if (statusWriter && statusWriter->refusal()) {
    const auto& refusal = *statusWriter->refusal();
    add("Il server rifiuta lo stato " + refusal.status + ": " + refusal.why);
  }
  return text;
}

void ConsoleStatusPanel::updateAlarm(const ConsoleView& view) {
  const std::string text = alarmText(view);
  if (alarmLabel) alarmLabel->text = text;
  if (alarm) alarm->setActive(!text.empty());
}

void ConsoleStatusPanel::updateServer(const ConsoleView& view) {
  const auto& link = view.server;
  // Polls go out every second: past two seconds without an answer the server is slow or hung,
  // even before a query has failed.
  const double silence = world().time() - link.lastAnswer;
  // Late applies only to a link still marked reachable; once it is marked unreachable, the "NON
  // raggiungibile" text and the bad colour take over.
  const bool late = link.everAnswered && link.reachable && silence > kAnswerLimitSeconds;
  if (serverLabel) {
    if (!link.everAnswered) {
      serverLabel->text = "Server: in attesa di risposta";
    } else if (late) {
      serverLabel->text = "Server lento: nessuna risposta da " + formatClock(silence);
    } else {
      // Counts from the link's last change of state, whereas the slow text above counts from its
      // last answer.
      serverLabel->text = std::string(link.reachable ? "Server raggiungibile" : "Server NON raggiungibile") +
                          " da " + formatClock(world().time() - link.lastChange);
    }
  }
  if (serverLight) {
    // The order of the tests matters: a late link is also reachable, so testing reachable first
    // would show it as good.
    serverLight->color = !link.everAnswered ? ConsoleColors::dim
                         : late             ? ConsoleColors::late
                         : link.reachable   ? ConsoleColors::good
                                            : ConsoleColors::bad;
  }
}

void ConsoleStatusPanel::updateTimeline(const ConsoleView& view) {
  const auto& sheet = *view.sheet;
  const float duration = static_cast<float>(sheet.Duration());
  if (playhead && duration > 0.0f) {
    // The position becomes a fraction of the sheet's length: 900 s of 3600 s gives 0.25. The clamp
    // keeps the playhead inside the timeline when the track runs past the sheet's end.
    const float x = std::clamp(view.position / duration, 0.0f, 1.0f);
    playhead->anchorMin = {x, 0.0f};
    playhead->anchorMax = {x, 1.0f};
  }
  // Blocks stand first among the container's children, in reverse cue order.
  if (!timeline || sheet.Timecode.size() < 2) return;
  // The last entry only marks the end and has no block, so a sheet needs two entries to have one.
  const std::size_t blocks = sheet.Timecode.size() - 1;
  const auto current = view.cue;
  Object& container = *timeline;
  const float width = container.getComponent<RectTransform>() ? container.getComponent<RectTransform>()->rect().width : 0.0f;
  for (std::size_t j = 0; j < blocks && j < container.childCount(); ++j) {
    // Undoes the reverse order: with five entries there are four blocks, child 0 shows cue 3 and
    // child 3 shows cue 0. The loop also stops at childCount(), so a container with fewer children
    // is not overrun.
    const std::size_t cue = blocks - 1 - j;
    Object& block = *container.child(j);
    // A name that cannot fit would spill over its neighbours; the cue panel names it when it plays.
    if (auto* rect = block.getComponent<RectTransform>(); rect && block.childCount() > 0) {
      // Anchors are fractions of the container: a block from 0.10 to 0.15 is 50 wide in a
      // container of 1000 and hides its name, but 75 wide in one of 1500 and shows it.
      block.child(0)->setActive((rect->anchorMax.x - rect->anchorMin.x) * width >= kNarrowestNamedBlock);
    }
    auto* image = block.getComponent<Image>();
    if (!image) continue;
    const Color color = ConsoleColors::forStatus(sheet.Timecode[cue].ServerStatus);
    // With no cue under the position the optional is empty and equals no index, so each block gets
    // its plain colour back.
    image->color = current == cue ? lit(color) : color;
  }
}

}  // namespace zv
