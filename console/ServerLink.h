#pragma once

namespace zv {

// What the operator's panel shows about the server: whether the latest items query got through,
// since when, and when the latest answer came.
struct ServerLink {
  bool everAnswered = false;
  bool reachable = false;
  double lastChange = 0.0;  // world time
  double lastAnswer = 0.0;  // world time of the latest answer

  void note(bool answered, double now) {
    if (!everAnswered || reachable != answered) lastChange = now;
    everAnswered = true;
    reachable = answered;
    if (answered) lastAnswer = now;
  }
};

}  // namespace zv
