/*
 * Builds a CPU mask from the list and applies it with sched_setaffinity; pid 0 means the caller.
 */
#include "bench/fleet/PinToCores.h"

#include <sched.h>

namespace zv::fleet {

void pinToCores(const std::vector<int>& cpus) {
  if (cpus.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus) CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

}  // namespace zv::fleet
