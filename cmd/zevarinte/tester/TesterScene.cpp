/*
 * Builds the test screen from top to bottom, each section starting where the running top
 * coordinate left off and the log panel taking the height that remains. The buttons call one
 * ServerTester, and an event it shares with two listeners hands a request to the ServerManager and
 * to the log. Button callbacks keep Ref handles and test them before use. TesterView is attached
 * last, once the texts it is given exist.
 */
#include "TesterScene.h"

#include <algorithm>

#include "TesterView.h"
#include "console/ConsoleColors.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "server/Protocol.h"
#include "server/ServerManager.h"
#include "server/ServerTester.h"
#include "shared/GameStringEvent.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zv {
namespace {

constexpr float kWidth = 1080.0f;
constexpr float kHeight = 1920.0f;
constexpr float kMargin = 40.0f;
constexpr float kGap = 20.0f;

// Places in top-left coordinates inside the parent.
Object& box(World& world, const std::string& name, Object& parent, float x, float top, float w, float h) {
  Object& o = world.createObject(name, &parent);
  auto& rt = o.addComponent<RectTransform>();
  // Anchored at the parent's top left corner with y growing upwards, so a distance down from the
  // top is negated: 190 becomes -190.
  rt.place({0, 1}, {x, -top}, {w, h});
  // With the pivot in the top left corner too, x and top name the box's corner and not its centre.
  rt.pivot = {0, 1};
  return o;
}

Text& label(World& world, const std::string& name, Object& parent, float x, float top, float w, float h,
            const std::string& text, int size, Color color = ConsoleColors::text) {
  auto& t = box(world, name, parent, x, top, w, h).addComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.vertical = Text::Align::Center;
  // A label can lie over a button; as it is no raycast target, the tap goes to the button.
  t.raycastTarget = false;
  return t;
}

Button& button(World& world, const std::string& name, Object& parent, float x, float top, float w, float h,
               const std::string& caption, Color color) {
  // name is what an input script taps, caption is what the screen shows; the two may differ.
  Object& o = box(world, name, parent, x, top, w, h);
  o.addComponent<Image>().color = color;
  auto& b = o.addComponent<Button>();
  // Placed inside the button's own box, hence 0, 0 and the full width and height.
  auto& text = label(world, "Label", o, 0, 0, w, h, caption, 30);
  text.horizontal = Text::Align::Center;
  text.fontStyle = FontStyle::Bold;
  return b;
}

// The names a developer reads in the log (as SwitchTo logs them).
std::string statusName(ServerStatus status) {
  // There is no default case, so a compiler can warn when a status is added but not named here;
  // "?" is left for a value outside the enum.
  switch (status) {
    case ServerStatus::NotStarted: return "NotStarted";
    case ServerStatus::InProgress: return "InProgress";
    case ServerStatus::Voting1: return "Voting1";
    case ServerStatus::Voting2: return "Voting2";
    case ServerStatus::Voting3: return "Voting3";
    case ServerStatus::Voting4: return "Voting4";
    case ServerStatus::Voting5: return "Voting5";
    case ServerStatus::Investigation1: return "Investigation1";
    case ServerStatus::Investigation2: return "Investigation2";
    case ServerStatus::Ok: return "Ok";
    case ServerStatus::Error: return "Error";
  }
  return "?";
}

// Collects the keys in order of first appearance, each once: groups with a, b and then b, c give
// a, b, c. A key used by two groups therefore gets one button, and no two vote buttons share a
// name.
std::vector<std::string> counterKeys(const ServerData& data) {
  std::vector<std::string> keys;
  for (const auto& group : data.VotingGroup) {
    for (const auto& option : group.Element) {
      if (std::find(keys.begin(), keys.end(), option.VotableDBField) == keys.end()) keys.push_back(option.VotableDBField);
    }
  }
  return keys;
}

ServerManager& buildServerLink(World& world, ServerTester& tester, const TesterSceneSetup& setup) {
  Object& host = world.createObject("ServerManager");
  auto& manager = host.addComponent<ServerManager>();
  manager.ServerData = setup.data;
  manager.PollOnStart = true;
  tester.ServerData = setup.data;
  // The event has to exist before the listeners below, since both take it from
  // tester.OnServerRequest.
  tester.OnServerRequest = world.assets().add("Events/OnServerRequest", std::make_shared<GameStringEvent>());
  auto& listener = host.addComponent<GameStringEventListener>();
  listener.Event = tester.OnServerRequest;
  Ref<ServerManager> link(manager);
  // The handle is tested at each request, so one that comes after the manager is gone is dropped.
  listener.Response.add([link](const std::string& request) {
    if (link) link->OnServerRequest(request);
  });
  // So the operator sees on the screen which requests left.
  auto& echo = host.addComponent<GameStringEventListener>();
  echo.Event = tester.OnServerRequest;
  echo.Response.add([](const std::string& request) { Log::info("sent " + request); });
  return manager;
}

// A grid of buttons from top; returns the bottom of the grid.
template <class Items, class Make>
float grid(float top, int columns, const Items& items, Make make) {
  // Shares out what margins and gaps leave: three columns get (1080 - 80 - 40) / 3 = 320 each, two
  // get 490.
  const float w = (kWidth - 2 * kMargin - (columns - 1) * kGap) / static_cast<float>(columns);
  constexpr float h = 96.0f;
  std::size_t i = 0;
  for (const auto& item : items) {
    const float x = kMargin + static_cast<float>(i % columns) * (w + kGap);
    const float y = top + static_cast<float>(i / columns) * (h + kGap);
    make(item, x, y, w, h);
    ++i;
  }
  // Rounds up so a part-filled row counts: 11 items in 3 columns make (11 + 2) / 3 = 4 rows. The
  // returned bottom includes the gap under the last row.
  const auto rows = (items.size() + columns - 1) / columns;
  return top + static_cast<float>(rows) * (h + kGap);
}

}  // namespace

// setup.data must not be null, as its groups are read for the vote buttons. The returned tester is
// a component of the canvas object.
ServerTester& buildTesterScene(World& world, const TesterSceneSetup& setup) {
  Object& canvas = world.createObject("TesterCanvas");
  canvas.addComponent<Canvas>(Vector2{kWidth, kHeight});
  canvas.addComponent<RectTransform>();
  canvas.addComponent<Image>().color = ConsoleColors::background;

  auto& tester = canvas.addComponent<ServerTester>();
  buildServerLink(world, tester, setup);
  Ref<ServerTester> self(tester);

  Object& header = box(world, "Header", canvas, 0, 0, kWidth, 170);
  header.addComponent<Image>().color = ConsoleColors::panel;
  label(world, "Title", header, kMargin, 20, kWidth - 2 * kMargin, 70, "Zevarinte · prova del server", 48).fontStyle = FontStyle::Bold;
  label(world, "Url", header, kMargin, 95, kWidth - 2 * kMargin, 50, setup.serverUrl, 26, ConsoleColors::dim);
  auto& status = label(world, "Status", canvas, kMargin, 190, kWidth - 2 * kMargin, 80, "Stato: -", 44, ConsoleColors::accent);
  status.fontStyle = FontStyle::Bold;

  float top = 290;
  label(world, "SwitchToTitle", canvas, kMargin, top, 900, 50, "SwitchTo: scrive nel log il nome dello stato", 28, ConsoleColors::dim);
  std::vector<protocol::StatusName> statuses(protocol::kStatusNames.begin(), protocol::kStatusNames.end());
  // The grid starts 60 below its title. Its lambda may capture by reference because grid() calls
  // it before returning.
  top = grid(top + 60, 3, statuses, [&](const protocol::StatusName& s, float x, float y, float w, float h) {
    const auto value = static_cast<std::int32_t>(s.status);
    // The name carries the number and not the status text, so a script taps "SwitchTo 3" whatever
    // the caption says.
    auto& b = button(world, "SwitchTo " + std::to_string(value), canvas, x, y, w, h,
                     statusName(s.status) + " (" + std::to_string(value) + ")", ConsoleColors::forStatus(s.text));
    // The click comes after this function has returned, so the handle and the value are captured
    // by copy.
    b.onClick.add([self, value] {
      if (self) self->SwitchTo(value);
    });
  });

  label(world, "VoteWithTitle", canvas, kMargin, top + 10, 900, 50, "VoteWith: scrive nel log l'URL del voto", 28, ConsoleColors::dim);
  top = grid(top + 70, 2, counterKeys(*setup.data), [&](const std::string& key, float x, float y, float w, float h) {
    // A key containing "duca", in lower case, gets that colour; the rest get the other one.
    auto& b = button(world, "VoteWith " + key, canvas, x, y, w, h, key,
                     key.find("duca") != std::string::npos ? ConsoleColors::duca : ConsoleColors::rigoletto);
    b.onClick.add([self, key] {
      if (self) self->VoteWith(key);
    });
  });

  label(world, "RequestsTitle", canvas, kMargin, top + 10, 900, 50, "Richieste al server", 28, ConsoleColors::dim);
  // (1080 - 80 - 20) / 2 = 490, the same width as in the two-column grid above, so the pair lines
  // up with the vote buttons.
  const float half = (kWidth - 2 * kMargin - kGap) / 2;
  button(world, "Reset", canvas, kMargin, top + 70, half, 96, "Reset", ConsoleColors::bad).onClick.add([self] {
    if (self) self->ResetCommand();
  });
  button(world, "Results", canvas, kMargin + half + kGap, top + 70, half, 96, "Risultati", ConsoleColors::good)
      .onClick.add([self] {
        if (self) self->GetInvestigationResults(0);
      });
  // Passes the 70 down to the buttons and their height of 96, which leaves 24 before the log
  // panel.
  top += 190;

  // Takes the height left above the bottom margin: a top of 1500 gives 1920 - 1500 - 40 = 380.
  // More rows of buttons above make it shorter, and top must stay under 1880 for the height to be
  // positive.
  Object& logPanel = box(world, "LogPanel", canvas, kMargin, top, kWidth - 2 * kMargin, kHeight - top - kMargin);
  logPanel.addComponent<Image>().color = ConsoleColors::panel;
  // Inset by 20 at the sides and 16 above and below, so its width is 1000 - 40 = 960 and its
  // height 32 less than the panel's.
  auto& logText = box(world, "Log", logPanel, 20, 16, kWidth - 2 * kMargin - 40, kHeight - top - kMargin - 32).addComponent<Text>();
  logText.fontSize = 24;
  logText.color = ConsoleColors::text;
  logText.raycastTarget = false;

  auto& view = canvas.addComponent<TesterView>();
  // The view gets the same data as the manager and the tester, and the log that setup carries.
  view.Data = setup.data;
  view.Lines = setup.log;
  view.Status = status;
  view.LogText = logText;
  return tester;
}

}  // namespace zv
