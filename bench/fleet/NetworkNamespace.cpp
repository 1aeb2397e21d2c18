/*
 * Switches network namespace with setns on the file found under /run/netns, and turns failures
 * into exceptions.
 */
#include "bench/fleet/NetworkNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zv::fleet {

void enterNetworkNamespace(const std::string& name) {
  // A slash would let the name lead out of /run/netns.
  if (name.empty() || name.find('/') != std::string::npos) throw std::runtime_error("bad network namespace name '" + name + "'");
  std::string path = "/run/netns/" + name;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open network namespace " + path + ": " + std::strerror(errno));
  int entered = setns(fd, CLONE_NEWNET);
  // close may overwrite errno, so the result of setns is kept first.
  int error = errno;
  close(fd);
  if (entered != 0) throw std::runtime_error("cannot enter network namespace " + name + ": " + std::strerror(error));
}

}  // namespace zv::fleet
