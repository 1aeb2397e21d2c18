#pragma once
#include <cstddef>
#include <deque>
#include <string>

#include "engine/Log.h"

namespace zv {

// The newest lines of the program's log, for the tester's screen.
class TesterLog : public LogSink {
 public:
  explicit TesterLog(std::size_t capacity = 14) : capacity_(capacity) {}
  void write(const LogEntry& entry) override;
  // Oldest first, one a line.
  std::string text() const;

 private:
  std::size_t capacity_;
  std::deque<std::string> lines_;
};

}  // namespace zv
