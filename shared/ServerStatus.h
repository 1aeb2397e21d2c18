#pragma once
#include <cstdint>

namespace zv {

// The show status as the phones and the console know it. The numbers are internal; only the
// status strings travel (see server/Protocol.h).
enum class ServerStatus : std::int32_t {
  NotStarted = 10,
  InProgress = 20,
  Voting1 = 30,
  Voting2 = 40,
  Voting3 = 41,
  Voting4 = 42,
  Voting5 = 43,
  Investigation1 = 50,
  Investigation2 = 60,
  Ok = 70,
  Error = 80,
};

}  // namespace zv
