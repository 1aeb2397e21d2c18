/*
 * Starts a program with fork and exec, reads its output through a non-blocking pipe and ends it by
 * signals to its process group. Output passes from the pipe to the log and to pending_, which is
 * cut into whole lines for the caller's function or for the queue of readLine. hasEnded and
 * killNow collect the exit status, and once exitCode_ is set no more signals are sent. stopAll
 * does the stopping for a single child too: ask, wait for the grace time, then kill.
 */
#include "cmd/process/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace zv::process {

ChildProcess::ChildProcess(std::string name, const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::filesystem::path& logFile, bool withInput,
                           const Launch& launch)
    : name_(std::move(name)), logPath_(logFile), log_(logFile) {
  int fds[2];
  // Close-on-exec keeps these descriptors out of other programs started later. A stray copy of the
  // write end would hold back the end of output. The copies made by dup2 in the child do not carry
  // the flag, so they survive exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + name_ + ": " + std::strerror(errno));
  int in[2] = {-1, -1};
  if (withInput && ::pipe2(in, O_CLOEXEC) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw std::runtime_error("no pipe for " + name_ + ": " + std::strerror(errno));
  }
  // argv0 and envText own the text that the pointer arrays refer to, so they must not change once
  // the pointers are taken. All of it is built before the fork because the child may not allocate
  // memory.
  std::vector<std::string> argv0{program.string()};
  argv0.insert(argv0.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv0) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** entry = environ; *entry; ++entry) envText.emplace_back(*entry);
  for (const auto& [key, value] : launch.environment) {
    // The key is compared together with its "=", so setting PATH leaves an entry such as PATHEXT
    // alone. Removing the old entry first avoids two values for one name.
    std::erase_if(envText, [&](const std::string& e) { return e.starts_with(key + "="); });
    envText.push_back(key + "=" + value);
  }
  std::vector<char*> envp;
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  cpu_set_t cores;
  CPU_ZERO(&cores);
  for (int cpu : launch.cpus) CPU_SET(cpu, &cores);
  const std::string errorFile = launch.errorFile.string();
  const pid_t parent = ::getpid();

  pid_ = ::fork();
  if (pid_ < 0) {
    for (int fd : {fds[0], fds[1], in[0], in[1]}) {
      if (fd >= 0) ::close(fd);
    }
    throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(errno));
  }
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, its death signal would never come. A changed
    // parent id shows that case, and the child leaves at once.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(fds[1], STDOUT_FILENO);
    const int errors = errorFile.empty() ? fds[1] : ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (errors >= 0) ::dup2(errors, STDERR_FILENO);
    if (!launch.cpus.empty()) ::sched_setaffinity(0, sizeof cores, &cores);
    const int input = in[0] >= 0 ? in[0] : ::open("/dev/null", O_RDONLY);
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    ::execvpe(argv[0], argv.data(), envp.data());
    // Reached only when exec failed. The message goes to standard error, which is the pipe or the
    // error file, and the exit code is 127 as in a shell.
    const char message[] = "exec failed\n";
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(127);
  }
  ::setpgid(pid_, pid_);  // also from here, so a signal sent right away reaches the group
  ::close(fds[1]);
  // The parent has closed its copy of the write end by now; with that copy open, read would never
  // report the end of output.
  output_ = fds[0];
  if (in[0] >= 0) {
    ::close(in[0]);
    input_ = in[1];
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  }
  ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  // A child that still runs gets one second here, shorter than the default grace time of stop.
  if (!hasEnded()) stop(std::chrono::milliseconds(1000));
  if (output_ >= 0) ::close(output_);
  if (input_ >= 0) ::close(input_);
}

bool ChildProcess::sendLine(const std::string& line) {
  if (input_ < 0) return false;
  const std::string text = line + "\n";
  // A short line into an empty pipe goes whole; a full pipe means the child stopped reading.
  return ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool ChildProcess::readAvailable(const std::function<void(const std::string&)>& onLine) {
  if (output_ < 0) return false;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n > 0) {
      log_.write(buffer, n);
      pending_.append(buffer, static_cast<std::size_t>(n));
      std::size_t start = 0;
      // Cuts off each whole line and leaves the rest for the next read. "ab\ncd" delivers "ab" and
      // keeps "cd" until its newline or the end of output arrives.
      for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
        onLine(pending_.substr(start, end - start));
      }
      pending_.erase(0, start);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The pipe is empty but still open, so the caller should come back later.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      log_.flush();
      return true;
    }
    // End of output: the last line may lack its newline.
    if (!pending_.empty()) onLine(pending_);
    pending_.clear();
    log_.flush();
    ::close(output_);
    output_ = -1;
    return false;
  }
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (lines_.empty()) {
    // One read may bring several lines, which queue up in lines_ and are handed out one per call.
    // The end of output gives nullopt only once that queue is empty.
    if (!readAvailable([this](const std::string& line) { lines_.push_back(line); }) && lines_.empty()) {
      return std::nullopt;
    }
    if (!lines_.empty()) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Waits for the time left, not the full time again, so output without a newline cannot stretch
    // the deadline.
    pollfd wanted{output_, POLLIN, 0};
    ::poll(&wanted, 1, static_cast<int>(left.count()));
  }
  std::string line = std::move(lines_.front());
  lines_.erase(lines_.begin());
  return line;
}

void ChildProcess::collect(int status) {
  if (WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    signal_ = WTERMSIG(status);
    // Follows the shell's convention: SIGKILL, signal 9, gives 137.
    exitCode_ = 128 + *signal_;
  }
}

bool ChildProcess::hasEnded() {
  if (exitCode_) return true;
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == pid_) collect(status);
  return exitCode_.has_value();
}

std::string ChildProcess::describeEnd() const {
  if (!exitCode_) return "still running";
  if (signal_) return std::string("killed by signal ") + std::to_string(*signal_) + " (" + ::strsignal(*signal_) + ")";
  return "exited with code " + std::to_string(*exitCode_);
}

void ChildProcess::kill(int signal) {
  // Signals the process alone, not its group. After the status is collected the system may give
  // the pid to another process, hence the check.
  if (pid_ > 0 && !exitCode_) ::kill(pid_, signal);
}

unsigned long long ChildProcess::residentBytes() const {
  if (pid_ <= 0 || exitCode_) return 0;
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string word;
  while (status >> word) {
    // The file is read word by word until the label; the number after it is in kilobytes.
    if (word != "VmRSS:") continue;
    unsigned long long kilobytes = 0;
    status >> kilobytes;
    return kilobytes * 1024;
  }
  return 0;
}

// Nothing reads the output during the grace time, as the function passed is empty.
void ChildProcess::stop(std::chrono::milliseconds grace) { stopAll({this}, [] {}, grace); }

void ChildProcess::askToStop() {
  if (hasEnded()) return;
  stopRequested_ = true;
  ::kill(-pid_, SIGTERM);
}

void ChildProcess::killNow() {
  if (hasEnded()) return;
  stopRequested_ = true;
  ::kill(-pid_, SIGKILL);
  int status = 0;
  // Waits again when a signal interrupts the call. SIGKILL cannot be caught or ignored, so the
  // wait has no time limit.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  collect(status);
}

void stopAll(const std::vector<ChildProcess*>& children, const std::function<void()>& whileWaiting,
             std::chrono::milliseconds grace) {
  // All are asked before any is waited for, so they share one grace time: five children with 3 s
  // take about 3 s, not 15.
  for (auto* child : children) child->askToStop();
  const auto deadline = std::chrono::steady_clock::now() + grace;
  auto running = [&] {
    return std::any_of(children.begin(), children.end(), [](ChildProcess* child) { return !child->hasEnded(); });
  };
  while (running() && std::chrono::steady_clock::now() < deadline) {
    waitForOutput(children, std::chrono::milliseconds(10));
    whileWaiting();
  }
  // Does nothing for a child that has already ended.
  for (auto* child : children) child->killNow();
  // One last call, to pick up what the children wrote just before they ended.
  whileWaiting();
}

void waitForOutput(const std::vector<ChildProcess*>& children, std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  for (auto* child : children) {
    if (child->outputFd() >= 0) fds.push_back({child->outputFd(), POLLIN, 0});
  }
  // With no open output there is nothing to poll, so it sleeps; the loop in stopAll would
  // otherwise spin.
  if (fds.empty()) {
    std::this_thread::sleep_for(timeout);
    return;
  }
  ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
}

}  // namespace zv::process
