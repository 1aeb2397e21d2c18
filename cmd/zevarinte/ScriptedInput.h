#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zv {

class World;

// A script of timed actions on the world's clock, one a line, played through the event system
// as a finger would:
//   T tap NAME    press and release at the centre of the visible object named NAME
//   T tap X Y     the same at a point of the canvas (logical units, y down)
//   T back        the back key
// Blank lines and lines starting with # are skipped.
class ScriptedInput {
 public:
  struct Action {
    double time = 0;
    enum class Kind { TapName, TapPoint, Back } kind = Kind::Back;
    std::string name;
    float x = 0, y = 0;
  };

  // Throws std::invalid_argument naming the line that cannot be read.
  static std::vector<Action> parse(const std::string& text);
  static std::vector<Action> load(const std::filesystem::path& file);

  // Plays the actions as their times come (needs the world's EventSystem).
  static void install(World& world, std::vector<Action> actions);
};

}  // namespace zv
