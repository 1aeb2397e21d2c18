/*
 * Gives the server tests their processes, ports and temporary folders. ChildProcess forwards to
 * the shared helper and adds a wait with a deadline; ServerProcess builds on it and returns from
 * its constructor only once the server has announced its address. The destructors clean up, so a
 * test that ends early leaves no child or folder behind.
 */
#include "showserver/ChildProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

namespace zv::showserver::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& stderrFile)
    : child_(program, program, args, std::filesystem::path(), false, process::Launch{.errorFile = stderrFile}) {}

ChildProcess::~ChildProcess() { child_.killNow(); }

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) { return child_.readLine(timeout); }

// Polls every 5 ms. The end is checked before the deadline, so a zero time-out still reports a
// child that has already ended.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!child_.hasEnded()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return child_.exitCode();
}

namespace {

// Port 0 lets the system pick a free port, so servers running side by side do not collide.
std::vector<std::string> withFreePort(std::vector<std::string> args) {
  args.insert(args.begin(), {"--listen", "127.0.0.1:0"});
  return args;
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> args, const std::string& logFile)
    : process_(ZEVARINTE_SERVER_BIN, withFreePort(std::move(args)), logFile) {
  auto line = process_.readLine();
  const std::string prefix = "listening on ";
  // Throwing here still destroys process_, which is already built, and so kills the child.
  if (!line || !line->starts_with(prefix)) throw std::runtime_error("server did not start; see " + logFile);
  url_ = line->substr(prefix.size());
}

int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // After a bind to port 0, this call is what tells which port was given.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

int connectToLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X characters in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "zevarinte-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zv::showserver::testing
