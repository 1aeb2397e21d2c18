#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string message;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogEntry& entry) = 0;
};

// The program-wide log. Writes to standard error by default; more sinks can be added.
class Log {
 public:
  static void info(std::string_view message);
  static void warning(std::string_view message);
  static void error(std::string_view message);
  static void write(LogLevel level, std::string_view message);

  static void addSink(std::shared_ptr<LogSink> sink);
  static void removeSink(const std::shared_ptr<LogSink>& sink);
  // The standard-error sink; tests and tools that print their own output can turn it off.
  static void setStderrEnabled(bool enabled);
};

// Keeps every entry written while it is installed; for tests.
class CapturingLogSink : public LogSink {
 public:
  void write(const LogEntry& entry) override;
  std::vector<LogEntry> entries() const;
  // True when an entry of this level contains the text.
  bool contains(LogLevel level, std::string_view text) const;
  std::size_t count(LogLevel level) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

// Installs a capturing sink for the life of the object and silences standard error meanwhile.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  CapturingLogSink& sink() { return *sink_; }
  CapturingLogSink* operator->() { return sink_.get(); }

 private:
  std::shared_ptr<CapturingLogSink> sink_;
};

}  // namespace zv
