#pragma once
#include <vector>

namespace zv::fleet {

// Pins the calling process (and the threads it starts later) to the given cores; empty: no change.
void pinToCores(const std::vector<int>& cpus);

}  // namespace zv::fleet
