#pragma once
#include <optional>
#include <string>

#include "ShowRecord.h"
#include "console/Timecodes.h"

namespace zv::rehearse {

// Reads the programs' log lines into the show's record, and follows the console's position on
// the cue sheet for the progress line.
class ShowLog {
 public:
  ShowLog(ShowRecord& record, std::shared_ptr<const Timecodes> sheet) : record_(record), sheet_(std::move(sheet)) {}

  void consoleLine(ProgramRecord& console, const std::string& raw);
  void phoneLine(ProgramRecord& phone, const std::string& raw);
  void houseLine(ProgramRecord& house, const std::string& raw);
  // Any other program: only its level counts.
  void otherLine(ProgramRecord& program, const std::string& raw);

  // The console's clock as the caller reckons it (from the wall clock), for a console whose
  // lines carry no stamps (its window run); stamped lines always win.
  void reckonClock(double seconds);
  // The console's clock as the clock link has it: exact, so it wins over the stamps too (which
  // lag behind it between lines).
  void observeClock(double seconds);
  double consoleClock() const { return clock_; }
  const std::string& consoleStatus() const { return status_; }
  // How many status changes the console has written; the rehearsal notes when each came.
  std::size_t statusChanges() const { return record_.statuses.size(); }
  // The cue the console is playing, as far as its log tells.
  std::string section() const;

 private:
  void levels(ProgramRecord& program, const LogLine& line);

  ShowRecord& record_;
  std::shared_ptr<const Timecodes> sheet_;
  double clock_ = 0;
  bool stamped_ = false;
  std::string status_;
  double positionAtMark_ = 0;  // track position at the console clock mark_ (a jump, or Play)
  double mark_ = 0;
};

}  // namespace zv::rehearse
