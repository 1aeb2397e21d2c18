/*
 * Turns a time in the measured window into a phase and its status text; of 30 paced seconds, the
 * vote takes 12 up to 24.
 */
#include "bench/fleet/ShowPlan.h"

namespace zv::fleet {

Phase ShowPlan::phaseAt(double seconds) const {
  // A storm's vote never closes; the time before 0 is the warm-up.
  if (voteStorm) return seconds < 0 ? Phase::Ok : Phase::Vote;
  if (seconds < 0.4 * measuredSeconds) return Phase::Investigation;
  if (seconds < 0.8 * measuredSeconds) return Phase::Vote;
  return Phase::Ok;
}

const char* ShowPlan::statusAt(double seconds) const {
  switch (phaseAt(seconds)) {
    case Phase::Investigation: return "INVESTIGATION1";
    case Phase::Vote: return "VOTING1";
    case Phase::Ok: return "OK";
  }
  return "OK";
}

}  // namespace zv::fleet
