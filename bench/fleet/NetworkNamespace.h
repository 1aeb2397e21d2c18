#pragma once
#include <string>

namespace zv::fleet {

// Moves the calling process into the network namespace that `ip netns add NAME` made (its
// sockets then come from that simulated host). Throws std::runtime_error when it cannot.
void enterNetworkNamespace(const std::string& name);

}  // namespace zv::fleet
