/*
 * Splits a timed shell command at its first colon and runs it in a forked child.
 */
#include "bench/fleet/TimedCommand.h"

#include <unistd.h>

#include <charconv>
#include <stdexcept>

namespace zv::fleet {

TimedCommand TimedCommand::parse(const std::string& text) {
  auto colon = text.find(':');
  TimedCommand timed;
  if (colon == std::string::npos || colon + 1 >= text.size()) throw std::invalid_argument("--at wants SECONDS:COMMAND, got '" + text + "'");
  // The number must reach right up to the colon, so "12s:ls" is refused, while "12:echo a:b" gives
  // 12 and "echo a:b".
  auto [end, error] = std::from_chars(text.data(), text.data() + colon, timed.at);
  if (colon == 0 || error != std::errc{} || end != text.data() + colon || timed.at < 0) {
    throw std::invalid_argument("--at wants a number of seconds before the colon, got '" + text + "'");
  }
  timed.command = text.substr(colon + 1);
  return timed;
}

pid_t TimedCommand::start() const {
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails.
    _exit(127);
  }
  return pid;
}

}  // namespace zv::fleet
