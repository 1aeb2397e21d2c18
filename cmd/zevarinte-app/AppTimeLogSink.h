#pragma once
#include <atomic>
#include <cstdio>
#include <string>

#include "engine/Log.h"

namespace zv {

// The app's log on standard output (the browser's console in the page), each line stamped with
// app seconds, so that a run can be followed and checked line by line. The push client writes
// from its own thread, so the stamp is a copy of the frame's time that the frame loop keeps up to
// date.
class AppTimeLogSink : public LogSink {
 public:
  void setTime(double seconds) { now_.store(seconds, std::memory_order_relaxed); }
  void write(const LogEntry& entry) override {
    std::printf("[%9.3f] %s%s\n", now_.load(std::memory_order_relaxed),
                entry.level == LogLevel::Info ? "" : (std::string(toString(entry.level)) + ": ").c_str(),
                entry.message.c_str());
    std::fflush(stdout);
  }

 private:
  std::atomic<double> now_{0.0};
};

}  // namespace zv
