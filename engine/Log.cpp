/*
 * Sends each log message, made into a single line, to standard error and to the registered sinks.
 * The shared state sits behind one mutex, which is held only to copy or change settings, never
 * while output is written. A capture object adds its own sink and silences standard error until it
 * is destroyed.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/LogText.h"

namespace zv {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  bool stderrEnabled = true;
  // A count rather than a flag, so captures can overlap: with two alive, ending one leaves 1 and
  // standard error stays quiet.
  int silencers = 0;
};

// Built on first use, so logging also works from another file's static initialisers.
LogState& state() {
  static LogState instance;
  return instance;
}

}  // namespace

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::info(std::string_view message) { write(LogLevel::Info, message); }
void Log::warning(std::string_view message) { write(LogLevel::Warning, message); }
void Log::error(std::string_view message) { write(LogLevel::Error, message); }

void Log::write(LogLevel level, std::string_view message) {
  // Whatever a caller passed, an entry is one line: a text from outside cannot start a line of its own.
  LogEntry entry{level, oneLogLine(message)};
  // Copied so that sinks run without the lock: a sink may itself log or add and remove sinks
  // without deadlocking. The shared pointers keep a sink alive if it is removed meanwhile, though
  // it may still receive this entry.
  std::vector<std::shared_ptr<LogSink>> sinks;
  bool toStderr = false;
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    sinks = s.sinks;
    toStderr = s.stderrEnabled && s.silencers == 0;
  }
  if (toStderr) std::fprintf(stderr, "[%s] %s\n", toString(level), entry.message.c_str());
  for (auto& sink : sinks) sink->write(entry);
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.push_back(std::move(sink));
}

void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Removes every registration of the sink, even if it was added twice; an unknown sink changes
  // nothing.
  std::erase(s.sinks, sink);
}

void Log::setStderrEnabled(bool enabled) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

void CapturingLogSink::write(const LogEntry& entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(entry);
}

std::vector<LogEntry> CapturingLogSink::entries() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can walk it while other threads keep logging.
  return entries_;
}

bool CapturingLogSink::contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    // Stored messages are already escaped, so a line break must be looked for as a backslash and
    // an n.
    return e.level == level && e.message.find(text) != std::string::npos;
  });
}

std::size_t CapturingLogSink::count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.level == level; }));
}

void CapturingLogSink::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CapturingLogSink>()) {
  // addSink locks the same mutex, so it has to finish before the lock below is taken.
  Log::addSink(sink_);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  ++s.silencers;
}

ScopedLogCapture::~ScopedLogCapture() {
  Log::removeSink(sink_);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Only the count is undone: standard error stays off if setStderrEnabled turned it off.
  --s.silencers;
}

}  // namespace zv
