#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv::process {

// A started program: standard output and error together on one pipe, read line by line and copied
// to a log file (empty: not kept); a program without a slash is looked up on the PATH. It runs in a process group of its own (a Ctrl-C at the terminal reaches the parent
// only, which then stops it) and is told to stop when the parent dies. Stopped on destruction.
// What a start may add: environment entries (over the parent's), a file for standard error alone
// (appended to; empty: it shares the pipe with standard output), and cores to pin the program to.
struct Launch {
  std::vector<std::pair<std::string, std::string>> environment{};
  std::filesystem::path errorFile{};
  std::vector<int> cpus{};
};

class ChildProcess {
 public:
  ChildProcess(std::string name, const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& logFile, bool withInput = false,
               const Launch& launch = {});
  ~ChildProcess();  // stops it if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  const std::string& name() const { return name_; }
  pid_t pid() const { return pid_; }
  int outputFd() const { return output_; }
  const std::filesystem::path& logFile() const { return logPath_; }

  // Reads what the pipe holds now; calls onLine for each whole line (without its newline).
  // Returns false at the end of the output.
  bool readAvailable(const std::function<void(const std::string&)>& onLine);

  // The next whole line of output, or nullopt when none came within the time or the output ended.
  // For a user that reads line by line; do not mix with readAvailable.
  std::optional<std::string> readLine(std::chrono::milliseconds within);

  // A line to its standard input, for one started withInput (otherwise /dev/null); false when it
  // cannot take it.
  bool sendLine(const std::string& line);

  // Whether it has ended; collects its status without waiting.
  bool hasEnded();
  // The exit code, or 128 + the signal; only once it has ended.
  std::optional<int> exitCode() const { return exitCode_; }
  // True when it ended by a signal sent through this object.
  bool stoppedByUs() const { return stopRequested_; }
  std::string describeEnd() const;

  // Its resident memory now, in bytes (0 once it has ended or when it cannot be read).
  unsigned long long residentBytes() const;

  // SIGTERM, then SIGKILL after the grace time; waits for it.
  void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
  // SIGTERM to its process group, without waiting (see stopAll).
  void askToStop();
  // SIGKILL to its process group, and waits for it.
  void killNow();
  void kill(int signal);

 private:
  void collect(int status);

  std::string name_;
  pid_t pid_ = -1;
  int output_ = -1;
  int input_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;  // read but not yet taken by readLine
  std::filesystem::path logPath_;
  std::ofstream log_;
  std::optional<int> exitCode_;
  std::optional<int> signal_;
  bool stopRequested_ = false;
};

// Stops them all at once: SIGTERM to each, then waits for them together, reading their output
// meanwhile (whileWaiting), and kills whichever still runs after the grace time.
void stopAll(const std::vector<ChildProcess*>& children, const std::function<void()>& whileWaiting,
             std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

// Waits until one of the children has output (or ended), at most timeout.
void waitForOutput(const std::vector<ChildProcess*>& children, std::chrono::milliseconds timeout);

}  // namespace zv::process
