#pragma once
#include <functional>
#include <string>

namespace zv {

class Object;
class Timecodes;
class World;
struct Timecode;

// The timeline: one block a cue, cloned from a template into the container, spanning the cue's
// share of the width, labelled with its marker name, seeking to the cue's start when clicked.
class TimelineBuilder {
 public:
  using Seek = std::function<void(float seconds)>;

  TimelineBuilder(World& world, Object* container, std::string blockTemplate, Seek seek)
      : world_(world), container_(container), template_(std::move(blockTemplate)), seek_(std::move(seek)) {}

  // Every cue but the end mark; false (with an error logged) without a usable sheet (none, or one
  // without a positive duration).
  bool buildAll(const Timecodes* sheet) const;
  // One block from `start` to `end` (fractions of the width), put first among the container's
  // children, so the finished container holds the blocks in reverse cue order.
  void buildOne(const Timecode& tc, float start, float end, const std::string& name) const;

 private:
  World& world_;
  Object* container_;
  std::string template_;
  Seek seek_;
};

}  // namespace zv
