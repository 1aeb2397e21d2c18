/*
 * Turns finished RunResults into text on a stream or into one JSON object, and changes none of
 * them. Latencies arrive in microseconds and pass through ms() on their way out; votes arrive per
 * key and are summed for the text but kept per key in the JSON. A run with a failure text gets a
 * short "not measured" line from printRun and printStormSummary, as its figures were never
 * completed, while runJson writes every field and carries the failure as one of them.
 * printRunHeader and printRun form one table and must keep the same column widths.
 */
#include "bench/fleet/FleetReport.h"

#include <iomanip>

namespace zv::fleet {
namespace {

// Divides as floating point to keep the fraction: 1500 becomes 1.5.
double ms(std::uint64_t micros) { return static_cast<double>(micros) / 1000.0; }

// Serves both sides of the ok/counted pair, the votes the phones saw answered and those the server
// holds; an empty map gives 0.
std::uint64_t totalVotes(const std::map<std::string, std::uint64_t>& votes) {
  std::uint64_t total = 0;
  for (const auto& [key, count] : votes) total += count;
  return total;
}

}  // namespace

std::string runName(const RunResult& run) { return storeName(run.store) + (run.phoneIds ? "" : "/no-id"); }

// The widths 14, 8, 10, 9, 9, 10, 10, 8, 9, 12, 12, 10 are repeated in printRun in the same order;
// a change to one needs the same change there.
void printRunHeader(std::ostream& out) {
  out << std::left << std::setw(14) << "store" << std::right << std::setw(8) << "phones" << std::setw(10) << "req/s"
      << std::setw(9) << "p50 ms" << std::setw(9) << "p99 ms" << std::setw(10) << "p999 ms" << std::setw(10) << "max ms"
      << std::setw(8) << "errors" << std::setw(9) << "cpu %" << std::setw(12) << "cpu%/1000" << std::setw(12) << "cpu us/req" << std::setw(10) << "rss MiB"
      << "  votes ok/counted  clues ok/set\n";
}

void printRun(std::ostream& out, const RunResult& run, std::string_view note) {
  out << std::left << std::setw(14) << runName(run) << std::right << std::setw(8) << run.phones;
  // Leaves before any figure is worked out, but still prints the note, so a remark about the run
  // isn't lost.
  if (!run.failure.empty()) {
    out << "  not measured: " << run.failure << (note.empty() ? "" : "  ") << note << "\n";
    return;
  }
  const auto& latency = run.fleet.latency;
  double seconds = run.plan.measuredSeconds;
  // Share of one core, so it can pass 100: 30 CPU seconds in a 20 s window give 150. Per thousand
  // phones, 5000 phones make that 30.
  double cpuPercent = 100.0 * run.serverCpuSeconds / seconds;
  // setw holds for the next value only, while setprecision stays until changed, so the order of
  // the manipulators decides the decimals of each column. Memory is the server's and Redis's peak
  // added up, from KiB to MiB.
  out << std::fixed << std::setprecision(0) << std::setw(10) << static_cast<double>(run.fleet.requests) / seconds
      << std::setprecision(2) << std::setw(9) << ms(latency.quantile(0.5)) << std::setw(9) << ms(latency.quantile(0.99))
      << std::setw(10) << ms(latency.quantile(0.999)) << std::setw(10) << ms(latency.max()) << std::setw(8)
      << run.fleet.errors.total() << std::setprecision(0) << std::setw(9) << cpuPercent << std::setprecision(1)
      << std::setw(12) << cpuPercent / (run.phones / 1000.0) << std::setprecision(2) << std::setw(12)
      << run.cpuMicrosPerRequest() << std::setprecision(1) << std::setw(10)
      << static_cast<double>(run.peakResidentKib + run.redisResidentKib) / 1024.0 << "  " << totalVotes(run.fleet.votesOk) << "/"
      << totalVotes(run.votesCounted) << (run.votesConsistent ? "" : " LOST") << "  " << run.fleet.cluesOk.size() << "/"
      << run.clueSet.size() << (run.cluesConsistent ? "" : " LOST");
  if (run.plan.voteStorm) {
    out << std::setprecision(3) << "  storm: last vote answered " << run.fleet.lastVoteAnswer << " s, all counted "
        << run.countedAfterLastAnswer << " s after";
  }
  if (!note.empty()) out << "  " << note;
  out << "\n";
  if (run.fleet.errors.total() > 0) {
    const auto& e = run.fleet.errors;
    out << "         errors: connect " << e.connect << ", closed " << e.closed << ", http " << e.http << ", refused "
        << e.refused << ", unanswered " << e.unanswered << "\n";
  }
}

void printStormSummary(std::ostream& out, const RunResult& run) {
  out << std::fixed << runName(run) << ": ";
  if (!run.failure.empty()) {
    out << "not measured: " << run.failure << "\n";
    return;
  }
  out << totalVotes(run.fleet.votesOk) << " votes answered \"OK\", the last " << std::setprecision(3)
      << run.fleet.lastVoteAnswer << " s after the vote opened; ";
  // Loss is tested first because a missing vote matters more than the time; a negative time is the
  // default -1, left when no sample showed all votes.
  if (!run.votesConsistent) {
    out << "votes LOST";
  } else if (run.countedAfterLastAnswer < 0) {
    out << "never all seen counted";
  } else {
    out << "all counted " << run.countedAfterLastAnswer << " s after the last answer";
  }
  out << std::setprecision(1) << "; p99 " << run.p99Ms() << " ms, " << run.fleet.errors.total() << " errors\n";
}

void printTimeline(std::ostream& out, const RunResult& run) {
  const auto& ok = run.fleet.okBySecond;
  const auto& errors = run.fleet.errorsBySecond;
  std::size_t seconds = std::max(ok.size(), errors.size());
  // The two lists may differ in length; a second beyond the end of one reads as 0.
  auto at = [](const std::vector<std::uint64_t>& counts, std::size_t i) { return i < counts.size() ? counts[i] : 0; };
  out << "         by second (ok/errors):";
  // -1 means no error seen yet. The span runs from the first to the last second with an error, so
  // errors in seconds 3 and 7 alone print as 3 to 7.
  long first = -1, last = -1;
  for (std::size_t i = 0; i < seconds; ++i) {
    // Starts a new row at seconds 0, 10, 20 and so on.
    out << (i % 10 == 0 ? "\n          " : "") << " " << i << ":" << at(ok, i) << "/" << at(errors, i);
    if (at(errors, i) > 0) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
    }
  }
  out << "\n         ";
  if (first < 0) {
    out << "no errors";
  } else {
    out << "errors from second " << first << " to second " << last;
  }
  const auto& roundTrip = run.fleet.roundTrip;
  out << std::setprecision(1) << "; round trip p50 " << ms(roundTrip.quantile(0.5)) << " ms, p99 " << ms(roundTrip.quantile(0.99))
      << " ms";
  out << "; votes retried " << run.fleet.votesRetried << "; phones that voted \"OK\" " << totalVotes(run.fleet.votesOk)
      << ", votes counted " << totalVotes(run.votesCounted) << "\n";
}

nlohmann::json runJson(const RunResult& run) {
  const auto& latency = run.fleet.latency;
  const auto& e = run.fleet.errors;
  // Brace lists whose elements are all pairs led by a string become JSON objects, so "errors" is a
  // nested object. Memory stays in KiB here, with server and Redis apart.
  return {{"store", storeName(run.store)}, {"phoneIds", run.phoneIds}, {"cpuMicrosPerRequest", run.cpuMicrosPerRequest()},
          {"phones", run.phones}, {"seconds", run.plan.measuredSeconds},
          {"voteStorm", run.plan.voteStorm}, {"failure", run.failure}, {"requests", run.fleet.requests},
          {"p50Ms", ms(latency.quantile(0.5))}, {"p99Ms", ms(latency.quantile(0.99))},
          {"p999Ms", ms(latency.quantile(0.999))}, {"maxMs", ms(latency.max())},
          {"writeP99Ms", ms(run.fleet.writeLatency.quantile(0.99))},
          {"roundTripP50Ms", ms(run.fleet.roundTrip.quantile(0.5))}, {"roundTripP99Ms", ms(run.fleet.roundTrip.quantile(0.99))},
          {"errors", {{"connect", e.connect}, {"closed", e.closed}, {"http", e.http}, {"refused", e.refused}, {"unanswered", e.unanswered}}},
          {"serverCpuSeconds", run.serverCpuSeconds}, {"peakRssKib", run.peakResidentKib},
          {"redisRssKib", run.redisResidentKib}, {"votesOk", run.fleet.votesOk}, {"votesCounted", run.votesCounted},
          {"votesConsistent", run.votesConsistent}, {"cluesOk", run.fleet.cluesOk}, {"clueSet", run.clueSet},
          {"cluesConsistent", run.cluesConsistent}, {"lastVoteAnswerSeconds", run.fleet.lastVoteAnswer},
          {"countedAfterLastAnswerSeconds", run.countedAfterLastAnswer}, {"votesRetried", run.fleet.votesRetried},
          {"okBySecond", run.fleet.okBySecond}, {"errorsBySecond", run.fleet.errorsBySecond}};
}

}  // namespace zv::fleet
