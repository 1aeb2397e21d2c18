/*
 * Builds the operator's console as a tree of world objects and wires it up. `PCAppManager`
 * receives the controls it acts on and `ConsoleStatusPanel` the labels it shows, so both
 * components exist before the panels are built and each build function fills in some of their
 * fields. Buttons, slider and keys call the manager directly; the manager reaches the server
 * through event channels, to which `buildServerLink` attaches listeners. The stored callbacks hold
 * a Ref and test it before use instead of trusting a plain pointer.
 */
#include "console/ConsoleScene.h"

#include <string>

#include "console/Branch.h"
#include "console/ConsoleColors.h"
#include "console/ConsoleStatusPanel.h"
#include "console/PCAppManager.h"
#include "console/StatusWriter.h"
#include "engine/World.h"
#include "server/ServerManager.h"
#include "shared/GameEvent.h"
#include "shared/GameIntEvent.h"
#include "shared/GameStringEvent.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/GridLayoutGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/VerticalLayoutGroup.h"

namespace zv {
namespace {

constexpr float kWidth = 1920.0f;
constexpr float kHeight = 1080.0f;
constexpr float kMargin = 40.0f;                // left and right of every panel below the header
constexpr float kPanelWidth = kWidth - 2 * kMargin;
// The seven panels take 947 units of height and the six gaps 102, together 1049 of the window's
// 1080. A taller panel or a wider gap has 31 units to spend before the column overflows.
constexpr float kGap = 17.0f;                   // between the stacked panels
constexpr float kButtonWidth = 280.0f;
constexpr float kButtonHeight = 90.0f;

// Where a rectangle sits in its parent: anchors (fractions of the parent) and corner offsets.
struct Anchors {
  // On an axis where min and max are equal, the offsets alone give the size: `fromLeft(40, 840)`
  // is 800 wide in any parent. Where they differ, the rectangle grows with the parent and the
  // offsets are its margins.
  Vector2 min, max, offsetMin, offsetMax;
};

// From `left` to `right` units from the parent's left edge, over its whole height.
Anchors fromLeft(float left, float right) { return {{0, 0}, {0, 1}, {left, 0}, {right, 0}}; }
// The same, measured from the parent's right edge (right < left <= 0).
Anchors fromRight(float left, float right) { return {{1, 0}, {1, 1}, {left, 0}, {right, 0}}; }
// Over the parent, inset by the given margins.
Anchors inset(float left, float bottom, float right, float top) { return {{0, 0}, {1, 1}, {left, bottom}, {-right, -top}}; }

// For a parent without a layout group: the anchors decide the place, whereas `sized` gives just a
// size and leaves the position to the parent's group.
Object& box(World& world, const std::string& name, Object& parent, const Anchors& at) {
  Object& o = world.createObject(name, &parent);
  o.addComponent<RectTransform>().set(at.min, at.max, at.offsetMin, at.offsetMax);
  return o;
}

// A rectangle of a fixed size, for the parent's layout group to place.
Object& sized(World& world, const std::string& name, Object& parent, float w, float h) {
  Object& o = world.createObject(name, &parent);
  o.addComponent<RectTransform>().sizeDelta = {w, h};
  return o;
}

Image& fill(Object& o, Color color) {
  auto& image = o.addComponent<Image>();
  image.color = color;
  return image;
}

// T may be another text component with the same fields, such as `RichTextLabel`. Labels are no
// raycast target, so a press on a button's caption reaches the button behind it.
template <class T = Text>
T& labelOn(Object& o, const std::string& text, int size, Color color = ConsoleColors::text,
           Text::Align horizontal = Text::Align::Start) {
  auto& t = o.addComponent<T>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.horizontal = horizontal;
  t.vertical = Text::Align::Center;
  t.raycastTarget = false;
  return t;
}

template <class T = Text>
T& label(World& world, const std::string& name, Object& parent, const Anchors& at, const std::string& text, int size,
         Color color = ConsoleColors::text, Text::Align horizontal = Text::Align::Start) {
  return labelOn<T>(box(world, name, parent, at), text, size, color, horizontal);
}

// A caption over the top of a column of the status panel, and the value filling the rest.
Text& caption(World& world, const std::string& name, Object& parent, float from, float to, const std::string& text,
              Text::Align horizontal) {
  return label(world, name, parent, {{from, 1}, {to, 1}, {30, -50}, {-20, -5}}, text, 26, ConsoleColors::dim, horizontal);
}
// In the 165-high status panel the value gets 100 units: 10 stay free below it and 55 above, where
// the caption runs from 5 to 50 under the top edge.
Text& value(World& world, const std::string& name, Object& parent, float from, float to, int size, Color color,
            Text::Align horizontal) {
  return label(world, name, parent, {{from, 0}, {to, 1}, {30, 10}, {-20, -55}}, "", size, color, horizontal);
}

// Placed by the Buttons row's grid.
Button& button(World& world, const std::string& name, Object& row, const std::string& text, Color color) {
  Object& o = sized(world, name, row, kButtonWidth, kButtonHeight);
  fill(o, color);
  auto& b = o.addComponent<Button>();
  label(world, "Label", o, inset(0, 0, 0, 0), text, 38, ConsoleColors::text, Text::Align::Center).fontStyle =
      FontStyle::Bold;
  return b;
}

// Nothing is built here: the function is stored under the template's name and fills in the root of
// an element when one is made. It captures nothing and takes the world from that root.
void registerTimelineElement(World& world) {
  world.assets().registerTemplate(kTimelineElementTemplate, [](Object& root) {
    World& w = root.world();
    auto& rect = root.addComponent<RectTransform>();
    rect.set({0, 0}, {1, 1}, {1, 0}, {-1, 0});  // a hairline gap between neighbours
    fill(root, ConsoleColors::panel);
    root.addComponent<Button>();
    Object& text = w.createObject("Label", &root);
    text.addComponent<RectTransform>().set({0, 0}, {1, 1}, {6, 6}, {-6, -6});
    auto& name = text.addComponent<RichTextLabel>();
    name.fontSize = 16;
    name.color = ConsoleColors::text;
    name.raycastTarget = false;
    name.horizontal = Text::Align::Center;
    name.vertical = Text::Align::Center;
  });
}

// Makes a new channel and files it in the world's assets, for instance as
// "Events/OnServerVotesRequest", so it can be reached by name as well as through the returned
// pointer.
template <class Channel>
std::shared_ptr<Channel> channel(World& world, const std::string& name) {
  return world.assets().add("Events/" + name, std::make_shared<Channel>());
}

// Adds one listener component per call. The server host ends up with two `GameEventListener`
// components, so the type alone does not tell which channel a listener serves.
template <class Listener, class Channel, class Call>
void listen(Object& host, std::shared_ptr<Channel> event, Call call) {
  auto& listener = host.addComponent<Listener>();
  listener.Event = std::move(event);
  listener.Response.add(std::move(call));
}

// Connects the manager's four channels to the server side. A status change goes to the
// `StatusWriter`; the two audio-wait events and the votes request go to the `ServerManager`
// itself.
void buildServerLink(World& world, PCAppManager& manager, const ConsoleSceneSetup& setup, ConsoleStatusPanel& panel) {
  Object& host = world.createObject("ServerManager");
  auto& server = host.addComponent<ServerManager>();
  // Status writes go through a writer that reads their answers; the server manager drops them.
  auto& writer = host.addComponent<StatusWriter>();
  writer.AnswerLimit = setup.answerLimit;
  writer.Server = &server;
  panel.statusWriter = &writer;
  server.ServerData = setup.serverData;
  server.PollOnStart = false;  // the console writes the status; it has no need to read it back
  manager.Server = &server;
  manager.OnServerChangeStatus = channel<GameStringEvent>(world, "OnServerChangeStatus");
  manager.OnServerStartWaitingForAudio = channel<GameEvent>(world, "OnServerStartWaitingForAudio");
  manager.OnServerStopWaitingForAudio = channel<GameEvent>(world, "OnServerStopWaitingForAudio");
  manager.OnServerVotesRequest = channel<GameIntEvent>(world, "OnServerVotesRequest");
  Ref<ServerManager> link(server);
  Ref<StatusWriter> statusWriter(writer);
  listen<GameStringEventListener>(host, manager.OnServerChangeStatus, [statusWriter](const std::string& status) {
    if (statusWriter) statusWriter->OnServerChangeStatus(status);
  });
  listen<GameEventListener>(host, manager.OnServerStartWaitingForAudio, [link] {
    if (link) link->OnServerStartWaitingForAudio();
  });
  listen<GameEventListener>(host, manager.OnServerStopWaitingForAudio, [link] {
    if (link) link->OnServerStopWaitingForAudio();
  });
  listen<GameIntEventListener>(host, manager.OnServerVotesRequest, [link](std::int32_t group) {
    if (link) link->OnServerVotesRequest(group);
  });
}

// The window is one column: the header over the whole width, the panels under it within the
// margins, each as high as it needs, in this order.
void stackPanels(Object& canvas) {
  auto& column = canvas.addComponent<VerticalLayoutGroup>();
  // The panels keep their own widths: the header spans all 1920 units, and the others, 1840 wide
  // and centred, get their 40-unit margins from this. Letting the group control widths would lose
  // that difference.
  column.childControlWidth = false;
  column.childAlignment = VerticalLayoutGroup::Align::Center;
  column.spacing = kGap;
}

void buildHeader(World& world, Object& canvas, ConsoleStatusPanel& panel) {
  Object& header = sized(world, "Header", canvas, kWidth, 110);
  fill(header, ConsoleColors::panel);
  label(world, "Title", header, fromLeft(kMargin, 840), "Zevarinte · console di regia", 44).fontStyle = FontStyle::Bold;
  Object& light = world.createObject("ServerLight", &header);
  // The light sits in the gap between the title, which ends at 840, and the server label, which
  // starts at 945.
  light.addComponent<RectTransform>().place({0, 0.5f}, {900, 0}, {30, 30});
  panel.serverLight = &fill(light, ConsoleColors::dim);
  panel.serverLabel = &label(world, "Server", header, fromLeft(945, 1645), "", 28);
  panel.clockLabel = &label(world, "Clock", header, fromRight(-260, -kMargin), "", 44, ConsoleColors::text,
                            Text::Align::End);
}

void buildStatus(World& world, Object& canvas, ConsoleStatusPanel& panel) {
  // Three columns: what the phones are told, the cue, and where the show is.
  Object& status = sized(world, "Status", canvas, kPanelWidth, 165);
  fill(status, ConsoleColors::panel);
  // Column borders as fractions of the panel: on 1840 units the cue starts at 736 and the position
  // at about 1325.
  constexpr float kCue = 0.4f, kPosition = 0.72f;
  caption(world, "StatusCaption", status, 0, kCue, "Stato inviato ai telefoni", Text::Align::Start);
  panel.statusLabel = &value(world, "StatusValue", status, 0, kCue, 72, ConsoleColors::accent, Text::Align::Start);
  panel.statusLabel->fontStyle = FontStyle::Bold;
  caption(world, "CueCaption", status, kCue, kPosition, "Cue corrente", Text::Align::Start);
  panel.cueLabel = &value(world, "CueValue", status, kCue, kPosition, 44, ConsoleColors::text, Text::Align::Start);
  caption(world, "PositionCaption", status, kPosition, 1, "Posizione / durata", Text::Align::End);
  // Starts 0.05 of the panel, 92 units, left of its caption to give the large digits more room.
  // That strip belongs to the cue column too, but text aligned to the end reaches it only when it
  // is long.
  panel.positionLabel = &value(world, "PositionValue", status, kPosition - 0.05f, 1, 52, ConsoleColors::text,
                               Text::Align::End);

  // What needs the operator now: shown until it is over. Its band stays when it is hidden, so
  // nothing below moves when an alarm comes or goes.
  Object& band = sized(world, "AlarmBand", canvas, kPanelWidth, 62);
  // The audience in the hall, in the band's quiet times: an alarm, drawn later, covers it.
  panel.presenceLabel = &label(world, "Presence", band, inset(20, 0, 20, 0), "", 28, ConsoleColors::dim);
  Object& alarm = box(world, "Alarm", band, inset(0, 0, 0, 0));
  fill(alarm, ConsoleColors::bad);
  panel.alarmLabel = &label(world, "Text", alarm, inset(20, 0, 20, 0), "", 24);
  panel.alarmLabel->fontStyle = FontStyle::Bold;
  // The panel gets the whole box and not just the label, so hiding the alarm also takes away its
  // red background and uncovers the presence line.
  panel.alarm = &alarm;
}

void buildTimeline(World& world, Object& canvas, PCAppManager& manager, ConsoleStatusPanel& panel) {
  Object& timeline = sized(world, "Timeline", canvas, kPanelWidth, 160);
  fill(timeline, ConsoleColors::background);
  Object& playhead = world.createObject("Playhead", &timeline);
  auto& playheadRect = playhead.addComponent<RectTransform>();
  // A bar 4 units wide centred on its anchor, standing out 8 units above and below the timeline.
  // Both anchors share one x, so moving the bar means changing x on both, or its width changes
  // too.
  playheadRect.set({0, 0}, {0, 1}, {-2, -8}, {2, 8});
  // The playhead lies over the cue blocks; as a raycast target it would swallow clicks meant for
  // the cue under it.
  fill(playhead, ConsoleColors::accent).raycastTarget = false;
  manager.TimelineGO = &timeline;
  panel.timeline = &timeline;
  // The manager holds the template's name, not an object, so `registerTimelineElement` must have
  // run on the same world before an element is made from it.
  manager.TimelineElementGO = kTimelineElementTemplate;
  panel.playhead = &playheadRect;
}

void buildSlider(World& world, Object& canvas, PCAppManager& manager) {
  Object& track = sized(world, "Slider", canvas, kPanelWidth, 40);
  fill(track, ConsoleColors::panel);
  auto& slider = track.addComponent<Slider>();
  Object& fillArea = world.createObject("Fill", &track);
  auto& fillRect = fillArea.addComponent<RectTransform>();
  fillRect.stretch();
  // Neither the fill nor the handle catches the pointer, so a press on them lands on the track,
  // the object that carries the `Slider`.
  fill(fillArea, ConsoleColors::accent.withAlpha(0.55f)).raycastTarget = false;
  Object& handle = world.createObject("Handle", &track);
  auto& handleRect = handle.addComponent<RectTransform>();
  handleRect.set({0, 0}, {0, 1}, {-10, -8}, {10, 8});
  fill(handle, ConsoleColors::text).raycastTarget = false;
  slider.fillRect = &fillRect;
  slider.handleRect = &handleRect;
  manager.Slider = &slider;
  Ref<PCAppManager> self(manager);
  // Holding the slider stops it following the track; letting go seeks there.
  slider.onPress.add([self] {
    if (self) self->SetSliderUpdatingValue(false);
  });
  slider.onRelease.add([self] {
    if (!self) return;
    // Seek before following resumes: in the other order, the track's position could overwrite the
    // slider's value before it is read, and the operator's choice would be lost.
    self->SetClipPercentageBasedOnSliderValue();
    self->SetSliderUpdatingValue(true);
  });
}

// The buttons in a row from the left, the keys beside them, the phones' lines at the right.
void buildControls(World& world, Object& canvas, PCAppManager& manager, ConsoleStatusPanel& panel) {
  Object& controls = sized(world, "Controls", canvas, kPanelWidth, 100);
  // 880 units for three buttons and two gaps. The keys' text then runs from 900 to 1290, and the
  // info lines start at 1300. A fourth button would shift that text to 1200 through 1590, over the
  // info lines.
  constexpr float kButtonsWidth = 3 * kButtonWidth + 2 * 20;
  Object& buttons = box(world, "Buttons", controls, fromLeft(0, kButtonsWidth));
  auto& row = buttons.addComponent<GridLayoutGroup>();
  row.cellSize = {kButtonWidth, kButtonHeight};
  row.spacing = {20, 0};
  row.centered = false;
  Ref<PCAppManager> self(manager);
  auto& play = button(world, "Play", buttons, "▶ Riproduci", ConsoleColors::good);
  auto& pause = button(world, "Pause", buttons, "❚❚ Pausa", ConsoleColors::bad);
  auto& release = button(world, "ClearWait", buttons, "Sblocca telefoni", ConsoleColors::panel);
  play.onClick.add([self] {
    if (self) self->Play();
  });
  pause.onClick.add([self] {
    if (self) self->Pause();
  });
  release.onClick.add([self] {
    if (self) self->ClearWaitFlag();
  });
  manager.PlayButton = &play;
  manager.PauseButton = &pause;
  label(world, "Keys", controls, {{0, 1}, {0, 1}, {kButtonsWidth + 20, -kButtonHeight}, {kButtonsWidth + 410, 0}},
        "Spazio: riproduci / pausa · ← →: 10 s · clic su un cue: vai all'inizio", 24, ConsoleColors::dim);

  Object& info = box(world, "Info", controls, fromRight(-540, 0));
  auto& lines = info.addComponent<VerticalLayoutGroup>();
  // Three lines of 30 and two gaps of 5 fill the row's 100 units exactly; another line would not
  // fit.
  lines.spacing = 5;
  auto line = [&](const std::string& name, Color color) -> Text& {
    return labelOn(sized(world, name, info, 540, 30), "", 26, color, Text::Align::End);
  };
  panel.jingleLabel = &line("Jingle", ConsoleColors::accent);
  panel.waitLabel = &line("Wait", ConsoleColors::dim);
  panel.itemsLabel = &line("Items", ConsoleColors::dim);
}

void buildVotes(World& world, Object& canvas, PCAppManager& manager, const ConsoleSceneSetup& setup) {
  Object& votes = sized(world, "Votes", canvas, kPanelWidth, 310);
  fill(votes, ConsoleColors::panel);
  // One row a branching vote, stacked from the top in the table's order.
  auto& rows = votes.addComponent<VerticalLayoutGroup>();
  // With the padding, three rows of 85 and two gaps of 10 need 290 of the panel's 310 units. A
  // fourth entry in the table would need 385, so the panel would have to grow with it.
  rows.padding.top = 15;
  rows.spacing = 10;
  for (std::size_t row = 0; row < kBranchingVotes.size(); ++row) {
    const auto& vote = kBranchingVotes[row];
    Object& line = sized(world, "Row" + std::to_string(row), votes, kPanelWidth, 85);
    label(world, "Label", line, fromLeft(30, 450), std::string(vote.rowLabel), 30).fontStyle = FontStyle::Bold;
    const std::size_t group = static_cast<std::size_t>(vote.group);
    // Fallback names, kept when there is no server data or the group is out of range. They are
    // replaced one by one, so a group with a single option changes just the first.
    std::string names[2] = {"Duca", "Rigoletto"};
    if (setup.serverData && group < setup.serverData->VotingGroup.size()) {
      const auto& options = setup.serverData->VotingGroup[group].Element;
      for (std::size_t k = 0; k < 2 && k < options.size(); ++k) names[k] = options[k].VotableName;
    }
    // The two options share the row right of the label, one half each.
    VotingUIElements counts;
    for (int k = 0; k < 2; ++k) {
      // The halves run from 0.25 to 0.625 and from 0.625 to 1, each 690 of the row's 1840 units.
      // Within a half the name ends at 520, exactly where the count begins (690 - 170), so
      // widening one means narrowing the other.
      const float from = 0.25f + 0.375f * static_cast<float>(k), to = from + 0.375f;
      const Color side = k == 0 ? ConsoleColors::duca : ConsoleColors::rigoletto;
      const std::string option = std::to_string(k);
      fill(box(world, "Side" + option, line, {{from, 0}, {from, 1}, {10, 10}, {22, -10}}), side);
      label(world, "Name" + option, line, {{from, 0}, {from, 1}, {40, 0}, {520, 0}}, names[k], 30);
      auto& count = label<RichTextLabel>(world, "Count" + option, line, {{to, 0}, {to, 1}, {-170, 0}, {-10, 0}}, "0",
                                         52, ConsoleColors::text, Text::Align::End);
      count.fontStyle = FontStyle::Bold;
      // Position is the only link between a count and its option: 0 is the Duca side, 1 the
      // Rigoletto side.
      counts.Element.push_back(&count);
    }
    // Entries follow the order of `kBranchingVotes`, so `VotingUIElements[1].Element[0]` is the
    // Duca count of VOTING2. Code that writes counts has to index in that same order.
    manager.VotingUIElements.push_back(std::move(counts));
  }
}

}  // namespace

PCAppManager& buildConsoleScene(World& world, const ConsoleSceneSetup& setup) {
  // Opened first and closed on return, so the objects and components below are all created, and
  // their fields set, inside one construction scope.
  World::ConstructionScope scope(world);
  world.setTargetFrameRate(60);
  registerTimelineElement(world);

  Object& canvas = world.createObject("Canvas");
  canvas.addComponent<Canvas>(Vector2{kWidth, kHeight});
  fill(canvas, ConsoleColors::background).raycastTarget = false;

  Object& host = world.createObject("PCAppManager");
  auto& manager = host.addComponent<PCAppManager>();
  manager.ServerData = setup.serverData;
  manager.Timecodes = setup.timecodes;
  manager.ShowAudioPlayer = setup.player;
  manager.ClueAcquiredJingle = setup.jingle;
  manager.AnswerLimit = setup.answerLimit;

  auto& panel = canvas.addComponent<ConsoleStatusPanel>();
  panel.manager = &manager;
  stackPanels(canvas);
  // The order of these calls is the order on screen, since each panel is appended to the canvas's
  // column: swapping two calls swaps the panels.
  buildHeader(world, canvas, panel);
  buildStatus(world, canvas, panel);
  buildTimeline(world, canvas, manager, panel);
  buildSlider(world, canvas, manager);
  buildControls(world, canvas, manager, panel);
  buildVotes(world, canvas, manager, setup);
  // The manager's server pointer and event channels are set here, the last step of the build;
  // until then the panels hold callbacks to a manager that is not yet connected.
  buildServerLink(world, manager, setup, panel);
  return manager;
}

// Separate from the scene's build because it needs an event system and the finished manager. The
// callback stays registered with `events`, so it tests its Ref and does nothing once the manager
// is gone.
void bindConsoleKeys(EventSystem& events, PCAppManager& manager) {
  Ref<PCAppManager> console(manager);
  events.onKeyDown.add([console](const InputEvent& event) {
    if (!console) return;
    // A held space bar repeats: only its first press counts, or holding it would flip the show
    // on and off. Held arrows keep skipping.
    if (event.key == Key::Space && !event.repeat) console->TogglePlayPause();
    if (event.key == Key::Left) console->RewindNSeconds(kSkipSeconds);
    // Rewinding by a negative amount skips forward, so one manager method serves both arrows.
    if (event.key == Key::Right) console->RewindNSeconds(-kSkipSeconds);
  });
}

}  // namespace zv
