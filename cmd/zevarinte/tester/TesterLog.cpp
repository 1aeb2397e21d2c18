/*
 * Drops lines from the front when a new one takes the deque past capacity_, and joins the rest
 * with newlines when asked.
 */
#include "TesterLog.h"

namespace zv {

void TesterLog::write(const LogEntry& entry) {
  std::string line = entry.level == LogLevel::Info ? entry.message : std::string(toString(entry.level)) + ": " + entry.message;
  lines_.push_back(std::move(line));
  while (lines_.size() > capacity_) lines_.pop_front();
}

std::string TesterLog::text() const {
  std::string text;
  for (const auto& line : lines_) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace zv
