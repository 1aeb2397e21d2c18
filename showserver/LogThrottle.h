#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::showserver {

// At most one log line a second for one kind of trouble, however often it happens (a store
// outage, a server out of descriptors); the next line says how many were left out.
class LogThrottle {
 public:
  // The line to log now, or nothing when this second already had its line. Any thread.
  std::optional<std::string> pass(std::string_view message) {
    using namespace std::chrono;
    std::int64_t now = duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
    std::int64_t last = lastSecond_.load();
    if (now == last || !lastSecond_.compare_exchange_strong(last, now)) {
      ++unlogged_;
      return std::nullopt;
    }
    auto more = unlogged_.exchange(0);
    return std::string(message) + (more ? " (" + std::to_string(more) + " more since)" : "");
  }

 private:
  std::atomic<std::int64_t> lastSecond_{-1};
  std::atomic<std::int64_t> unlogged_{0};
};

}  // namespace zv::showserver
