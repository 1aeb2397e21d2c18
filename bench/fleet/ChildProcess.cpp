/*
 * Runs a child program and reads its output line by line. The constructor forks with standard
 * output on a pipe, readLine gathers the pipe's bytes in pending until a line is whole, and stop
 * ends and reaps the child. A child of -1 marks that nothing is left to stop, so stop can be
 * called again.
 */
#include "bench/fleet/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace zv::fleet {

void pinToCores(const std::vector<int>& cpus) {
  if (cpus.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<int>& cpus,
                           const std::string& errorLog) {
  int pipeEnds[2];
  // Both ends close on exec, but the copy that dup2 puts on standard output does not carry the
  // flag and stays open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    pinToCores(cpus);
    dup2(pipeEnds[1], STDOUT_FILENO);
    int errors = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    execvp(args[0], args.data());
    // Reached only if exec failed. _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  // While this end stayed open here, read would not report the end of output after the child
  // exits.
  close(pipeEnds[1]);
  output = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
  stop();
  if (output >= 0) close(output);
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds within) {
  auto deadline = std::chrono::steady_clock::now() + within;
  while (true) {
    // Checked before the deadline, so a line already buffered is returned even with no time left.
    if (auto end = pending.find('\n'); end != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd wanted{output, POLLIN, 0};
    if (poll(&wanted, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t got = read(output, buffer, sizeof buffer);
    if (got <= 0) return std::nullopt;
    pending.append(buffer, static_cast<std::size_t>(got));
  }
}

void ChildProcess::stop() {
  if (child <= 0) return;
  kill(child, SIGTERM);
  // 100 waits of 50 ms give the child about 5 seconds to exit before SIGKILL.
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      child = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  child = -1;
}

}  // namespace zv::fleet
