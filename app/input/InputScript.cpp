/*
 * Turns script text into a time-ordered list of actions, stopping with an exception at the first
 * line it cannot read. Each line loses its comment, is split into words, and is then read as a
 * time, a verb and the verb's arguments. The file loader only reads the whole text and hands it to
 * the same parser, with the path as the origin shown in errors.
 */
#include "app/input/InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/NumberText.h"

namespace zv {
namespace {

// Leaves value untouched when the text is not a number, so callers must check the result before
// using it.
bool parseNumber(const std::string& text, double& value) {
  const auto number = finiteNumber(text);
  if (number) value = *number;
  return number.has_value();
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

}  // namespace

std::string InputAction::describe() const {
  switch (kind) {
    case Kind::TapName: return "tap " + name;
    // The casts drop the fraction, so a tap at 540.7 is described as 540; the action itself keeps
    // the exact value.
    case Kind::TapPoint: return "tap " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
    case Kind::Back: return "back";
  }
  return "?";
}

std::vector<InputAction> parseInputScript(const std::string& text, const std::string& origin) {
  std::vector<InputAction> actions;
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // The comment goes before the split, so an object name holding "#" cannot be written in a
    // script.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    auto parts = words(line);
    if (parts.empty()) continue;
    // Always throws, so the code after each check may rely on it: parts[1] is read only once two
    // words are known to exist.
    auto fail = [&](const std::string& why) {
      throw std::invalid_argument(origin + ":" + std::to_string(lineNumber) + ": " + why);
    };
    InputAction action;
    action.line = lineNumber;
    if (!parseNumber(parts[0], action.time) || action.time < 0) fail("\"" + parts[0] + "\" is not a time in seconds");
    if (parts.size() < 2) fail("an action (tap or back) must follow the time");
    const std::string& verb = parts[1];
    if (verb == "back") {
      if (parts.size() != 2) fail("back takes nothing after it");
      action.kind = InputAction::Kind::Back;
    } else if (verb == "tap") {
      double x = 0, y = 0;
      // Exactly two numbers make a point: "3 tap 540 960" is one, while "3 tap Clue 7" and "3 tap
      // 540" fall through to names.
      if (parts.size() == 4 && parseNumber(parts[2], x) && parseNumber(parts[3], y)) {
        if (x < 0 || y < 0 || x > 1080 || y > 1920) fail("the point is outside the 1080 x 1920 screen");
        action.kind = InputAction::Kind::TapPoint;
        action.x = static_cast<float>(x);
        action.y = static_cast<float>(y);
      } else {
        if (parts.size() < 3) fail("tap needs an object name or X Y");
        action.kind = InputAction::Kind::TapName;
        // Names may hold spaces ("Clue 7").
        const auto start = line.find(parts[2], line.find("tap") + 3);
        // Taken from the raw line rather than joined from words, so spacing inside the name
        // survives. The search starts past the verb, so "2 tap tap" finds the name and not the
        // verb.
        action.name = line.substr(start);
        action.name.erase(action.name.find_last_not_of(" \t\r") + 1);
      }
    } else {
      fail("unknown action \"" + verb + "\" (tap NAME, tap X Y, back)");
    }
    actions.push_back(std::move(action));
  }
  // Lines may stand in any order: times 5, 2, 2 come out as both 2s in file order, then 5.
  std::stable_sort(actions.begin(), actions.end(),
                   [](const InputAction& a, const InputAction& b) { return a.time < b.time; });
  return actions;
}

std::vector<InputAction> loadInputScript(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::invalid_argument("input script " + file.string() + " cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  return parseInputScript(text.str(), file.string());
}

}  // namespace zv
