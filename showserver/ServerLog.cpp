/*
 * Writes each message as one stamped line on standard error. The public methods differ only in the
 * level word they pass to write(), which escapes the text and builds the stamp before it takes the
 * mutex, so threads wait on each other only for the output itself. The two flags are atomics, read
 * without that mutex.
 */
#include "showserver/ServerLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace zv::showserver {
namespace {

std::mutex logMutex;
std::atomic<bool> verboseLog{false};
std::atomic<bool> quietLog{false};

// Requests, answers of Redis and exception texts all end up here: control characters are escaped,
// so that no text from outside can start a line of its own.
std::string oneLine(std::string_view message) {
  std::string line;
  line.reserve(message.size());
  for (const char ch : message) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and get escaped; as
    // unsigned they pass unchanged.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      line += ch;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      line += escaped;
    }
  }
  return line;
}

void write(const char* level, std::string_view text) {
  if (quietLog) return;
  const std::string message = oneLine(text);
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same `now` as the seconds, so both parts of the stamp agree.
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  std::lock_guard lock(logMutex);
  std::fprintf(stderr, "%s.%03dZ %s %.*s\n", stamp, static_cast<int>(millis), level, static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
}

}  // namespace

void ServerLog::info(std::string_view message) { write("info", message); }
void ServerLog::warning(std::string_view message) { write("warning", message); }
void ServerLog::error(std::string_view message) { write("error", message); }
void ServerLog::request(std::string_view message) {
  // Quiet still wins over verbose, as write() checks it first.
  if (verboseLog) write("request", message);
}
void ServerLog::setVerbose(bool verbose) { verboseLog = verbose; }
bool ServerLog::verbose() { return verboseLog; }
void ServerLog::setQuiet(bool quiet) { quietLog = quiet; }

}  // namespace zv::showserver
