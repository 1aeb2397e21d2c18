/*
 * Searches for the largest fleet each store holds by alternating attempt, which measures the size
 * in next and records it in held or failed, with step, which picks the following size or ends the
 * search. In held and failed, 0 means no such size yet.
 */
#include "bench/fleet/FindMax.h"

#include <algorithm>

namespace zv::fleet {

std::vector<RunResult> FindMax::run(const std::vector<StoreKind>& stores) {
  std::vector<Search> searches;
  for (auto store : stores) {
    Search search;
    search.store = store;
    search.next = std::min(limits_.firstPhones, limits_.maxPhones);
    search.best.store = store;
    search.best.failure = "no size held";
    searches.push_back(std::move(search));
  }
  for (bool searching = true; searching;) {
    searching = false;
    for (auto& search : searches) {
      if (search.done) continue;
      attempt(search);
      step(search);
      searching = searching || !search.done;
    }
  }
  std::vector<RunResult> results;
  for (auto& search : searches) results.push_back(std::move(search.best));
  return results;
}

void FindMax::attempt(Search& search) {
  auto run = measure_(search.store, search.next);
  report_(run, false);
  bool held = run.held(limits_.p99LimitMs);
  bool keptEverything = run.failure.empty() && run.votesConsistent && run.cluesConsistent;
  if (!held && keptEverything) {
    run = measure_(search.store, search.next);
    report_(run, true);
    held = run.held(limits_.p99LimitMs);
  }
  if (held && run.phones > search.held) {
    search.held = run.phones;
    search.best = run;
  }
  // Keeps the smallest size that failed, the upper end of the gap that step narrows.
  if (!held && (search.failed == 0 || run.phones < search.failed)) search.failed = run.phones;
}

void FindMax::step(Search& search) {
  bool raising = search.failed == 0;
  if (raising) {
    if (search.next >= limits_.maxPhones) {
      search.done = true;
      return;
    }
    search.next = std::min(limits_.maxPhones, search.next * 3 / 2);
    return;
  }
  // No gap is left when it is at most a twentieth of held, or when no size held. With 6000 held
  // and 9000 failed, 7500 is tried next; if that fails, 6750 is the second and last narrowing.
  bool gapLeft = search.held > 0 && search.failed - search.held > search.held / 20;
  if (search.narrowings == 2 || !gapLeft) {
    search.done = true;
    return;
  }
  ++search.narrowings;
  search.next = search.held + (search.failed - search.held) / 2;
}

}  // namespace zv::fleet
