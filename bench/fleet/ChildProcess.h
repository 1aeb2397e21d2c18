#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zv::fleet {

// A program started by the benchmark, pinned to given cores, its standard output on a pipe and
// its standard error in a file. Stopped (SIGTERM, then SIGKILL) when the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::vector<int>& cpus, const std::string& errorLog);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return child; }
  // The next line of standard output, or nullopt when none came within the time or the pipe closed.
  std::optional<std::string> readLine(std::chrono::milliseconds within);
  void stop();

 private:
  pid_t child = -1;
  int output = -1;
  std::string pending;
};

// Pins the calling process (and the threads it starts later) to the given cores; empty: no change.
void pinToCores(const std::vector<int>& cpus);

}  // namespace zv::fleet
