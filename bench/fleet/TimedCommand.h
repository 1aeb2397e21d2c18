#pragma once
#include <string>
#include <sys/types.h>

namespace zv::fleet {

// A shell command the benchmark runs at a second of the measured window (`--at 12:COMMAND`): a
// fault put into the run at a known point of the show, such as killing a server mid-vote.
struct TimedCommand {
  double at = 0;
  std::string command;

  // "SECONDS:COMMAND"; throws std::invalid_argument.
  static TimedCommand parse(const std::string& text);
  // Starts it with /bin/sh -c, without waiting; the pid to reap.
  pid_t start() const;
};

}  // namespace zv::fleet
