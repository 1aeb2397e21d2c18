#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "shared/ServerStatus.h"

namespace zv {

// A request that must reach the server, a new clue or a vote, with what it takes to send it
// again: it stays until the server answers "OK", and goes only while the status it belongs to
// (its moment) lasts.
struct Delivery {
  enum class Kind { Clue, Vote };

  std::uint64_t id = 0;      // the server manager's own number for it
  Kind kind = Kind::Clue;
  std::string value;         // the clue number as text, or the vote's counter key
  std::int32_t group = -1;   // votes: the vote group
  ServerStatus moment = ServerStatus::NotStarted;

  int failures = 0;          // attempts that got no "OK" (or no answer at all)
  double nextAttempt = 0.0;  // world time before which no retry goes
  // A retry waits for a status answer to a status query sent after its last failure.
  std::uint64_t statusQueriesBefore = 0;
  bool inFlight = false;
  bool waitsForSeat = false;  // votes: refused for want of a valid seat code, sent once one is scanned

  std::string query() const;  // the query after "?"
  std::string describe() const;  // "clue 9", "vote voto1_duca"
  bool isRetry() const { return failures > 0; }

  // Seconds before the next retry after `failures` failures: 1, 2, 4, then 4 again.
  static double backOff(int failures);
};

}  // namespace zv
