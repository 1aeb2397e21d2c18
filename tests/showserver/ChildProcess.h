#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cmd/process/ChildProcess.h"

namespace zv::showserver::testing {

// A program started by a test, its standard output on a pipe, its standard error appended to a
// file: the shared helper with the tests' waits. Killed with SIGKILL on destruction if still running.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::string& stderrFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // One line of standard output without its newline; nullopt on end of output or time-out.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void signal(int number) { child_.kill(number); }
  pid_t pid() const { return child_.pid(); }
  // Exit code, or 128 + signal; nullopt when it has not ended within the time-out.
  std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  process::ChildProcess child_;
};

// The server binary, started with --listen 127.0.0.1:0; url() is what its first line announced.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args, const std::string& logFile = "server.log");
  std::string url() const { return url_; }
  ChildProcess& process() { return process_; }

 private:
  ChildProcess process_;
  std::string url_;
};

// A loopback port that was free a moment ago.
int freePort();

// A TCP connection to 127.0.0.1:port (a descriptor the caller closes), or -1.
int connectToLoopback(int port);

// A fresh empty folder under the system's temporary folder, removed on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zv::showserver::testing
