#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zv {

// A script of timed actions on the app clock, one a line ("#" starts a comment):
//   T tap NAME    press and release at the centre of the visible object named NAME
//   T tap X Y     the same at logical coordinates (1080 x 1920, y down)
//   T back        the back key
struct InputAction {
  enum class Kind { TapName, TapPoint, Back };
  double time = 0.0;
  Kind kind = Kind::Back;
  std::string name;
  float x = 0.0f;
  float y = 0.0f;
  int line = 0;

  std::string describe() const;
};

// Throws std::invalid_argument naming the file, the line and what is wrong. Actions come out
// sorted by time (ties in file order).
std::vector<InputAction> parseInputScript(const std::string& text, const std::string& origin = "input");
std::vector<InputAction> loadInputScript(const std::filesystem::path& file);

}  // namespace zv
