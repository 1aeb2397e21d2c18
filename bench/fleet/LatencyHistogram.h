#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace zv::fleet {

// Latencies in microseconds, in log-linear buckets (64 per power of two, under 1.6 % error), so a
// run of millions of requests costs a few kilobytes and histograms of several workers merge.
class LatencyHistogram {
 public:
  static constexpr int kSubBuckets = 64;
  static constexpr int kPowers = 40;

  void record(std::uint64_t micros);
  void merge(const LatencyHistogram& other);
  std::uint64_t count() const { return total; }
  // The latency at fraction q (0..1) of the sorted requests, in microseconds; 0 when empty.
  std::uint64_t quantile(double q) const;
  std::uint64_t max() const { return maximum; }

  std::vector<std::uint64_t> buckets() const { return {counts.begin(), counts.end()}; }
  void setBuckets(const std::vector<std::uint64_t>& values, std::uint64_t maximum);

 private:
  static int bucketOf(std::uint64_t micros);
  static std::uint64_t upperBoundOf(int bucket);

  std::array<std::uint64_t, kSubBuckets * kPowers> counts{};
  std::uint64_t total = 0;
  std::uint64_t maximum = 0;
};

}  // namespace zv::fleet
