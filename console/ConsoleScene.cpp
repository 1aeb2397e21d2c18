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
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/VerticalLayoutGroup.h"

namespace zv {
namespace {

constexpr float kWidth = 1920.0f;
constexpr float kHeight = 1080.0f;

// A rectangle at (x, y) from the parent's bottom-left corner.
Object& box(World& world, const std::string& name, Object& parent, float x, float y, float w, float h) {
  Object& o = world.createObject(name, &parent);
  o.addComponent<RectTransform>().set({0, 0}, {0, 0}, {x, y}, {x + w, y + h});
  return o;
}

Image& fill(Object& o, Color color) {
  auto& image = o.addComponent<Image>();
  image.color = color;
  return image;
}

template <class T = Text>
T& label(World& world, const std::string& name, Object& parent, float x, float y, float w, float h,
         const std::string& text, int size, Color color = ConsoleColors::text,
         Text::Align horizontal = Text::Align::Start) {
  auto& t = box(world, name, parent, x, y, w, h).addComponent<T>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.horizontal = horizontal;
  t.vertical = Text::Align::Center;
  t.raycastTarget = false;
  return t;
}

Button& button(World& world, const std::string& name, Object& parent, float x, float y, const std::string& text,
               Color color) {
  Object& o = box(world, name, parent, x, y, 280, 90);
  fill(o, color);
  auto& b = o.addComponent<Button>();
  label(world, "Label", o, 0, 0, 280, 90, text, 38, ConsoleColors::text, Text::Align::Center).fontStyle = FontStyle::Bold;
  return b;
}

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

template <class Channel>
std::shared_ptr<Channel> channel(World& world, const std::string& name) {
  return world.assets().add("Events/" + name, std::make_shared<Channel>());
}

template <class Listener, class Channel, class Call>
void listen(Object& host, std::shared_ptr<Channel> event, Call call) {
  auto& listener = host.addComponent<Listener>();
  listener.Event = std::move(event);
  listener.Response.add(std::move(call));
}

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

void buildHeader(World& world, Object& canvas, ConsoleStatusPanel& panel) {
  Object& header = box(world, "Header", canvas, 0, kHeight - 110, kWidth, 110);
  fill(header, ConsoleColors::panel);
  label(world, "Title", header, 40, 0, 800, 110, "Zevarinte · console di regia", 44).fontStyle = FontStyle::Bold;
  panel.serverLight = &fill(box(world, "ServerLight", header, 900, 40, 30, 30), ConsoleColors::dim);
  panel.serverLabel = &label(world, "Server", header, 945, 0, 700, 110, "", 28);
  panel.clockLabel = &label(world, "Clock", header, 1660, 0, 220, 110, "", 44, ConsoleColors::text, Text::Align::End);
}

void buildStatus(World& world, Object& canvas, ConsoleStatusPanel& panel) {
  Object& status = box(world, "Status", canvas, 40, 790, kWidth - 80, 165);
  fill(status, ConsoleColors::panel);
  label(world, "StatusCaption", status, 30, 115, 600, 45, "Stato inviato ai telefoni", 26, ConsoleColors::dim);
  panel.statusLabel = &label(world, "StatusValue", status, 30, 10, 700, 100, "", 72, ConsoleColors::accent);
  panel.statusLabel->fontStyle = FontStyle::Bold;
  label(world, "CueCaption", status, 760, 115, 600, 45, "Cue corrente", 26, ConsoleColors::dim);
  panel.cueLabel = &label(world, "CueValue", status, 760, 10, 620, 100, "", 44);
  label(world, "PositionCaption", status, 1380, 115, 440, 45, "Posizione / durata", 26, ConsoleColors::dim,
        Text::Align::End);
  panel.positionLabel = &label(world, "PositionValue", status, 1300, 10, 520, 100, "", 52, ConsoleColors::text,
                               Text::Align::End);

  // What needs the operator now: shown until it is over.
  Object& alarm = box(world, "Alarm", canvas, 40, 724, kWidth - 80, 62);
  fill(alarm, ConsoleColors::bad);
  panel.alarmLabel = &label(world, "Text", alarm, 20, 0, kWidth - 120, 62, "", 24);
  panel.alarmLabel->fontStyle = FontStyle::Bold;
  panel.alarm = &alarm;
}

void buildTransport(World& world, Object& canvas, PCAppManager& manager, ConsoleStatusPanel& panel) {
  Object& timeline = box(world, "Timeline", canvas, 40, 560, kWidth - 80, 160);
  fill(timeline, ConsoleColors::background);
  Object& playhead = world.createObject("Playhead", &timeline);
  auto& playheadRect = playhead.addComponent<RectTransform>();
  playheadRect.set({0, 0}, {0, 1}, {-2, -8}, {2, 8});
  fill(playhead, ConsoleColors::accent).raycastTarget = false;
  manager.TimelineGO = &timeline;
  panel.timeline = &timeline;
  manager.TimelineElementGO = kTimelineElementTemplate;
  panel.playhead = &playheadRect;

  Object& track = box(world, "Slider", canvas, 40, 490, kWidth - 80, 40);
  fill(track, ConsoleColors::panel);
  auto& slider = track.addComponent<Slider>();
  Object& fillArea = world.createObject("Fill", &track);
  auto& fillRect = fillArea.addComponent<RectTransform>();
  fillRect.stretch();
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
    self->SetClipPercentageBasedOnSliderValue();
    self->SetSliderUpdatingValue(true);
  });

  auto& play = button(world, "Play", canvas, 40, 370, "▶ Riproduci", ConsoleColors::good);
  auto& pause = button(world, "Pause", canvas, 340, 370, "❚❚ Pausa", ConsoleColors::bad);
  play.onClick.add([self] {
    if (self) self->Play();
  });
  pause.onClick.add([self] {
    if (self) self->Pause();
  });
  manager.PlayButton = &play;
  manager.PauseButton = &pause;
  auto& release = button(world, "ClearWait", canvas, 640, 370, "Sblocca telefoni", ConsoleColors::panel);
  release.onClick.add([self] {
    if (self) self->ClearWaitFlag();
  });
  label(world, "Keys", canvas, 940, 370, 390, 90, "Spazio: riproduci / pausa · ← →: 10 s · clic su un cue: vai all'inizio", 24,
        ConsoleColors::dim);
  panel.jingleLabel = &label(world, "Jingle", canvas, 1340, 430, 540, 30, "", 26, ConsoleColors::accent, Text::Align::End);
  panel.waitLabel = &label(world, "Wait", canvas, 1340, 395, 540, 30, "", 26, ConsoleColors::dim, Text::Align::End);
  panel.itemsLabel = &label(world, "Items", canvas, 1340, 360, 540, 30, "", 26, ConsoleColors::dim, Text::Align::End);
}

void buildVotes(World& world, Object& canvas, PCAppManager& manager, const ConsoleSceneSetup& setup) {
  Object& votes = box(world, "Votes", canvas, 40, 30, kWidth - 80, 310);
  fill(votes, ConsoleColors::panel);
  // One row a branching vote, stacked from the top in the table's order.
  auto& rows = votes.addComponent<VerticalLayoutGroup>();
  rows.padding.top = 15;
  rows.spacing = 10;
  for (std::size_t row = 0; row < kBranchingVotes.size(); ++row) {
    const auto& vote = kBranchingVotes[row];
    Object& line = box(world, "Row" + std::to_string(row), votes, 0, 0, kWidth - 80, 85);
    label(world, "Label", line, 30, 0, 420, 85, std::string(vote.rowLabel), 30).fontStyle = FontStyle::Bold;
    const std::size_t group = static_cast<std::size_t>(vote.group);
    std::string names[2] = {"Duca", "Rigoletto"};
    if (setup.serverData && group < setup.serverData->VotingGroup.size()) {
      const auto& options = setup.serverData->VotingGroup[group].Element;
      for (std::size_t k = 0; k < 2 && k < options.size(); ++k) names[k] = options[k].VotableName;
    }
    VotingUIElements counts;
    for (int k = 0; k < 2; ++k) {
      const float x = 470.0f + static_cast<float>(k) * 700.0f;
      const Color side = k == 0 ? ConsoleColors::duca : ConsoleColors::rigoletto;
      const std::string option = std::to_string(k);
      fill(box(world, "Side" + option, line, x, 10, 12, 65), side);
      label(world, "Name" + option, line, x + 30, 0, 480, 85, names[k], 30);
      auto& count = label<RichTextLabel>(world, "Count" + option, line, x + 500, 0, 160, 85, "0", 52,
                                         ConsoleColors::text, Text::Align::End);
      count.fontStyle = FontStyle::Bold;
      counts.Element.push_back(&count);
    }
    manager.VotingUIElements.push_back(std::move(counts));
  }
}

}  // namespace

PCAppManager& buildConsoleScene(World& world, const ConsoleSceneSetup& setup) {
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
  manager.RequestLimit = setup.answerLimit;
  manager.VoteCountsLimit = setup.answerLimit;

  auto& panel = canvas.addComponent<ConsoleStatusPanel>();
  panel.manager = &manager;
  buildHeader(world, canvas, panel);
  buildStatus(world, canvas, panel);
  buildTransport(world, canvas, manager, panel);
  buildVotes(world, canvas, manager, setup);
  buildServerLink(world, manager, setup, panel);
  return manager;
}

void bindConsoleKeys(EventSystem& events, PCAppManager& manager) {
  Ref<PCAppManager> console(manager);
  events.onKeyDown.add([console](const InputEvent& event) {
    if (!console) return;
    // A held space bar repeats: only its first press counts, or holding it would flip the show
    // on and off. Held arrows keep skipping.
    if (event.key == Key::Space && !event.repeat) console->TogglePlayPause();
    if (event.key == Key::Left) console->RewindNSeconds(kSkipSeconds);
    if (event.key == Key::Right) console->RewindNSeconds(-kSkipSeconds);
  });
}

}  // namespace zv
