/*
 * Turns a text script into timed actions and feeds them to the world's event system as pointer and
 * key events. load reads a file and hands its text to parse, which checks each line and returns
 * the actions sorted by time. install keeps that list together with an index of the next action,
 * and a frame hook advances the index as the world's clock passes the times. A tap on a name is
 * resolved to a point when it is played, not when it is parsed, so it hits the object where it
 * stands at that moment.
 */
#include "ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/World.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/LayoutController.h"
#include "ui/UiNode.h"
#include "ui/UiRenderer.h"

namespace zv {
namespace {

double readNumber(std::istringstream& in, const std::string& line) {
  std::string word;
  in >> word;
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  // strtod must use up the whole word, so "1.5x" is refused, and so are "inf", "nan" and an
  // overflowing "1e999", which are not finite. The empty word needs its own test because strtod
  // leaves end on its terminator.
  if (word.empty() || *end != '\0' || !std::isfinite(value)) {
    throw std::invalid_argument("input line \"" + line + "\": \"" + word + "\" is not a number");
  }
  return value;
}

std::string rest(std::istringstream& in) {
  std::string text;
  std::getline(in, text);
  const auto first = text.find_first_not_of(" \t");
  // The carriage return is trimmed as well, so a name from a file with Windows line endings still
  // matches.
  const auto last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string{} : text.substr(first, last - first + 1);
}

// The object's centre in the pixels the event system reads pointers in.
std::optional<Vector2> centreOf(const World& world, const Object& target) {
  // Runs from the target up to the root, because the canvas is looked for on the root and the
  // transforms are then resolved downwards from it.
  std::vector<const Object*> chain;
  for (const Object* at = &target; at; at = at->parent()) chain.push_back(at);
  const Canvas* canvas = chain.back()->getComponent<Canvas>();
  if (!canvas) return std::nullopt;
  // Layout has to be applied before the rectangles are read, or the centre could come from stale
  // positions. It changes the tree, hence the const_cast.
  LayoutController::applyTree(const_cast<Object&>(*chain.back()));
  float w = 0, h = 0;
  if (const auto* renderer = world.service<UiRenderer>(); renderer && renderer->hasCanvas()) {
    w = static_cast<float>(renderer->canvas().width());
    h = static_cast<float>(renderer->canvas().height());
  }
  UiNode node{{}, UiNode::canvasToTarget(*canvas, w, h), 1.0f};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto next = UiNode::resolve(**it, node, true);
    // One ancestor that does not resolve is enough to give up; play then logs a warning and the
    // script goes on.
    if (!next) return std::nullopt;
    node = *next;
  }
  return node.toTarget.apply(node.rect.center());
}

void play(World& world, const ScriptedInput::Action& action) {
  auto& input = EventSystem::install(world);
  switch (action.kind) {
    case ScriptedInput::Action::Kind::Back:
      input.post(InputEvent::keyDown(Key::Back));
      return;
    case ScriptedInput::Action::Kind::TapPoint:
      input.post(InputEvent::pointer(InputEvent::Type::PointerDown, action.x, action.y));
      input.post(InputEvent::pointer(InputEvent::Type::PointerUp, action.x, action.y));
      return;
    case ScriptedInput::Action::Kind::TapName: {
      const Object* target = world.find(action.name);
      const auto centre = target ? centreOf(world, *target) : std::nullopt;
      if (!centre) {
        Log::warning("tap " + action.name + ": no visible object of that name");
        return;
      }
      input.post(InputEvent::pointer(InputEvent::Type::PointerDown, centre->x, centre->y));
      input.post(InputEvent::pointer(InputEvent::Type::PointerUp, centre->x, centre->y));
      return;
    }
  }
}

}  // namespace

std::vector<ScriptedInput::Action> ScriptedInput::parse(const std::string& text) {
  std::vector<Action> actions;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream in(line);
    Action action;
    action.time = readNumber(in, line);
    if (action.time < 0) throw std::invalid_argument("input line \"" + line + "\": a time before the start");
    std::string verb;
    in >> verb;
    if (verb == "back") {
      action.kind = Action::Kind::Back;
    } else if (verb == "tap") {
      const std::string what = rest(in);
      std::istringstream point(what);
      double x = 0, y = 0;
      std::string extra;
      // Exactly two numbers make a point: "10 20" is one, while "10 20 30" and "3 Doors" are taken
      // as names.
      if ((point >> x >> y) && !(point >> extra)) {
        action.kind = Action::Kind::TapPoint;
        action.x = static_cast<float>(x);
        action.y = static_cast<float>(y);
      } else if (!what.empty()) {
        action.kind = Action::Kind::TapName;
        action.name = what;
      } else {
        throw std::invalid_argument("input line \"" + line + "\": tap needs a name or X Y");
      }
    } else {
      throw std::invalid_argument("input line \"" + line + "\": unknown action \"" + verb + "\"");
    }
    actions.push_back(std::move(action));
  }
  // Stable, so actions with the same time keep the order in which they were written.
  std::stable_sort(actions.begin(), actions.end(), [](const Action& a, const Action& b) { return a.time < b.time; });
  return actions;
}

std::vector<ScriptedInput::Action> ScriptedInput::load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::invalid_argument("input script " + file.string() + " cannot be opened");
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

void ScriptedInput::install(World& world, std::vector<Action> actions) {
  EventSystem::install(world);
  // The list and the index are shared pointers because the hook runs long after this call has
  // returned. The world is captured by reference and must outlive the hook.
  auto pending = std::make_shared<std::vector<Action>>(std::move(actions));
  auto next = std::make_shared<std::size_t>(0);
  // Plays every action that is due, so a long frame catches up on several at once. The small
  // tolerance absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, and an action at 1
  // still runs on that frame.
  world.addFrameHook(FrameStage::Early, [&world, pending, next] {
    while (*next < pending->size() && (*pending)[*next].time <= world.time() + 1e-9) play(world, (*pending)[(*next)++]);
  });
}

}  // namespace zv
