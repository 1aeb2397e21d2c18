#pragma once
#include <functional>
#include <vector>

#include "bench/fleet/FleetRun.h"

namespace zv::fleet {

// The largest audience each store holds, searched side by side: every round runs each store
// still searching once, in turn, so that a noisy minute of the machine falls on all of them
// alike. Each store's fleet grows by half until a size fails, then the gap is narrowed twice. A
// size that misses the latency limit is tried once more at once and fails only if it misses twice,
// since one stall of the machine can sink a run at any size; a lost vote or clue fails at once.
class FindMax {
 public:
  struct Limits {
    int firstPhones = 4000;
    int maxPhones = 200000;
    double p99LimitMs = 50;
  };
  using Measure = std::function<RunResult(StoreKind store, int phones)>;
  using Report = std::function<void(const RunResult& run, bool retry)>;

  FindMax(Limits limits, Measure measure, Report report)
      : limits_(limits), measure_(std::move(measure)), report_(std::move(report)) {}

  // One result per store, in the order given: the run at its largest size held, or a run whose
  // failure says that no size held.
  std::vector<RunResult> run(const std::vector<StoreKind>& stores);

 private:
  struct Search {
    StoreKind store = StoreKind::Memory;
    int next = 0;
    int held = 0;
    int failed = 0;
    int narrowings = 0;
    bool done = false;
    RunResult best;
  };
  void attempt(Search& search);
  void step(Search& search);

  Limits limits_;
  Measure measure_;
  Report report_;
};

}  // namespace zv::fleet
