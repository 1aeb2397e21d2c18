/*
 * The search for the largest number of phones a store can bear runs here against pretend servers,
 * so the results depend on fixed capacities and not on the machine. search() wires FindMax to
 * PretendServers::measure, which notes each call. The tests then compare both the sizes found and
 * the order and number of the measurements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "bench/fleet/FindMax.h"

namespace zv::fleet {
namespace {

// A pretend server per store: it holds every size up to its capacity, and some sizes fail once
// however large the capacity (a stall of the machine) or lose votes.
struct PretendServers {
  std::map<StoreKind, int> capacity = {};
  std::set<std::pair<StoreKind, int>> stallOnce = {};
  std::set<std::pair<StoreKind, int>> losesVotes = {};
  std::vector<std::pair<StoreKind, int>> calls = {};

  RunResult measure(StoreKind store, int phones) {
    calls.emplace_back(store, phones);
    RunResult run;
    run.store = store;
    run.phones = phones;
    run.votesConsistent = !losesVotes.contains({store, phones});
    run.cluesConsistent = true;
    // erase() returns 1 only the first time, so a stalled size succeeds when measured again,
    // provided it is within the capacity.
    bool stalls = stallOnce.erase({store, phones}) > 0;
    // One recorded latency decides the whole run: 1'000 for a size that holds, 900'000 for one
    // that is too large or stalls.
    run.fleet.latency.record(phones <= capacity.at(store) && !stalls ? 1'000 : 900'000);
    return run;
  }
};

std::vector<RunResult> search(PretendServers& servers, std::vector<StoreKind> stores, int first = 4000,
                              int max = 200000) {
  FindMax findMax({first, max, 50}, [&](StoreKind store, int phones) { return servers.measure(store, phones); },
                  [](const RunResult&, bool) {});
  return findMax.run(stores);
}

TEST(FindMax, FindsEachStoresLargestSizeWithinTheNarrowedGap) {
  struct Case {
    int capacity;
    int expected;  // 4000, 6000, 9000, 13500, 20250, 30375: raised by half, then the gap halved twice
  };
  // With capacity 19000, 13500 holds and 20250 fails; the middle, 16875, holds, and so does the
  // next, 18562. With 10000, 9000 holds and 13500, 11250 and 10125 all fail, so 9000 stays. With
  // 3000 the first size already fails, which counts as 0.
  for (auto [capacity, expected] : {Case{3000, 0}, Case{10000, 9000}, Case{19000, 18562}, Case{25000, 22781}}) {
    PretendServers servers{{{StoreKind::Memory, capacity}}};
    auto results = search(servers, {StoreKind::Memory});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].held(50) ? results[0].phones : 0, expected) << "capacity " << capacity;
  }
}

TEST(FindMax, StopsAtTheLargestSizeAllowed) {
  PretendServers servers{{{StoreKind::Memory, 1'000'000}}};
  // After 13500 the next step would be 20250, above the maximum, so the search must try 19936
  // itself.
  auto results = search(servers, {StoreKind::Memory}, 4000, 19936);
  EXPECT_EQ(results[0].phones, 19936);
  EXPECT_EQ(servers.calls.back().second, 19936);
}

// Every round measures each store still searching once, in the order given, so that a noisy spell
// of the machine falls on all of them.
TEST(FindMax, TakesTheStoresInTurn) {
  PretendServers servers{{{StoreKind::Memory, 20000}, {StoreKind::Journal, 20000}, {StoreKind::Redis, 5000}}};
  search(servers, {StoreKind::Memory, StoreKind::Journal, StoreKind::Redis});
  // Six calls are two rounds of three stores. Redis fails at 6000 but is still measured there,
  // since it held at 4000.
  std::vector<std::pair<StoreKind, int>> firstRounds(servers.calls.begin(), servers.calls.begin() + 6);
  std::vector<std::pair<StoreKind, int>> expected{{StoreKind::Memory, 4000}, {StoreKind::Journal, 4000},
                                                  {StoreKind::Redis, 4000},  {StoreKind::Memory, 6000},
                                                  {StoreKind::Journal, 6000}, {StoreKind::Redis, 6000}};
  EXPECT_EQ(firstRounds, expected);
}

TEST(FindMax, ASizeThatMissesTheLimitOnceIsTriedAgainButALostVoteFailsAtOnce) {
  PretendServers servers{{{StoreKind::Memory, 10000}, {StoreKind::Redis, 10000}}};
  servers.stallOnce = {{StoreKind::Memory, 6000}};
  servers.losesVotes = {{StoreKind::Redis, 6000}};
  // Memory stalls at 6000, holds on the second try and goes on to 9000. Redis fails at 6000
  // despite its capacity of 10000, then holds at 5000 and 5500, the two halvings of the gap from
  // 4000.
  auto results = search(servers, {StoreKind::Memory, StoreKind::Redis});
  EXPECT_EQ(results[0].phones, 9000) << "one stall does not end the search";
  EXPECT_EQ(results[1].phones, 5500) << "a lost vote is never retried away: 6000 failed, the gap is narrowed";
  EXPECT_EQ(std::count(servers.calls.begin(), servers.calls.end(), std::pair{StoreKind::Memory, 6000}), 2);
  EXPECT_EQ(std::count(servers.calls.begin(), servers.calls.end(), std::pair{StoreKind::Redis, 6000}), 1);
}

}  // namespace
}  // namespace zv::fleet
