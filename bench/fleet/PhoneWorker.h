#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/fleet/LatencyHistogram.h"
#include "bench/fleet/ShowPlan.h"

namespace zv::fleet {

// A share of the fleet, run by one process: which phones, where they connect from and to, and
// the show they follow.
struct WorkerShare {
  int firstPhone = 0;
  int phones = 0;
  std::vector<std::string> sources;  // phone i connects from sources[i % size]; none: the host's own address
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  int threads = 1;
  std::chrono::steady_clock::time_point measureStart;
  double warmupSeconds = 2;
  double connectSeconds = 1;  // connections are opened spread over this time, before the warm-up
  ShowPlan plan;
  std::uint64_t seed = 1;
  std::vector<std::string> voteKeys;
  bool phoneIds = false;  // every request carries the phone's id, as the app's do
  double clueChancePerSecond = 1.0 / 30;
  int firstClue = 1, lastClue = 17;
};

struct ErrorCounts {
  std::uint64_t connect = 0;     // a connection could not be opened
  std::uint64_t closed = 0;      // the server closed a connection or it broke mid-request
  std::uint64_t http = 0;        // an answer other than 200, or one that could not be read
  std::uint64_t refused = 0;     // a 200 whose STATUS was not "OK"
  std::uint64_t unanswered = 0;  // still waiting when the run ended
  std::uint64_t total() const { return connect + closed + http + refused + unanswered; }
  void add(const ErrorCounts& other);
};

// What one process saw. Latencies count from the time each request was due, so a request held up
// behind a slow one is measured as late as a phone would see it.
struct WorkerResult {
  LatencyHistogram latency;
  LatencyHistogram writeLatency;
  // From the request's sending to its answer: the link and the server alone, without the wait
  // behind the phone's earlier requests (which a slow link makes long).
  LatencyHistogram roundTrip;
  std::uint64_t requests = 0;
  ErrorCounts errors;
  std::map<std::string, std::uint64_t> votesOk;
  std::set<int> cluesOk;
  double lastVoteAnswer = 0;  // seconds after the measured start
  std::uint64_t connectedPhones = 0;
  std::uint64_t votesRetried = 0;  // votes sent again after an error or a lost answer
  // Answers "OK" and errors by second of the measured window (and the seconds after it), to see
  // when a fault began to show and when the phones were served again.
  std::vector<std::uint64_t> okBySecond, errorsBySecond;

  void countAt(double second, bool ok);

  void merge(const WorkerResult& other);
  std::string toJson() const;
  static WorkerResult fromJson(const std::string& text);
};

// Runs the phones of share on share.threads threads until the measured window and its drain are over.
WorkerResult runPhones(const WorkerShare& share);

}  // namespace zv::fleet
