#pragma once
#include <csignal>

#include "AppOptions.h"

namespace zv {

// zevarinte-app --light-phones FILE: many phones in one process, each a world of its own running
// the real app (screens, modals, rules, server manager and its HTTP requests, the simulated
// member's taps) without drawing. FILE holds one phone a line, each line a JSON array of that
// phone's own options (its seed, data folder, camera, voter ...). Each phone keeps its own
// settings, HTTP client and reset registry; the log lines each start with "#N " (N: the phone's
// line, from 0). The phones run round by round, each one frame a round while the frame fits the
// hold: the clock link's leader with --follow-clock (the slowest phone's time is published in the
// slot), else --time-scale times real time (0: as fast as they go). A phone whose frame throws is
// logged as stopped and left out; the others go on. Runs until stop is set, or --run-for.
int runLightPhones(const AppOptions& options, volatile std::sig_atomic_t& stop);

}  // namespace zv
