/*
 * Counts latencies in buckets that widen as values grow, and reads quantiles back from the counts.
 * bucketOf and upperBoundOf must stay matched: record files a value with the first, and quantile
 * reports the top of a bucket with the second.
 */
#include "bench/fleet/LatencyHistogram.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zv::fleet {

int LatencyHistogram::bucketOf(std::uint64_t micros) {
  if (micros < kSubBuckets) return static_cast<int>(micros);
  // For 1000, power is 3 and 1000 >> 3 is 125, so sub is 61 and the bucket is 317, whose upper
  // bound is (126 << 3) - 1 = 1007.
  int power = std::bit_width(micros) - 7;  // micros >> power lies in [64, 128)
  int sub = static_cast<int>(micros >> power) - kSubBuckets;
  int bucket = (power + 1) * kSubBuckets + sub;
  return std::min(bucket, kSubBuckets * kPowers - 1);
}

std::uint64_t LatencyHistogram::upperBoundOf(int bucket) {
  if (bucket < kSubBuckets) return static_cast<std::uint64_t>(bucket);
  int power = bucket / kSubBuckets - 1;
  std::uint64_t sub = static_cast<std::uint64_t>(bucket % kSubBuckets) + kSubBuckets;
  return ((sub + 1) << power) - 1;
}

void LatencyHistogram::record(std::uint64_t micros) {
  ++counts[static_cast<std::size_t>(bucketOf(micros))];
  ++total;
  maximum = std::max(maximum, micros);
}

void LatencyHistogram::merge(const LatencyHistogram& other) {
  for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += other.counts[i];
  total += other.total;
  maximum = std::max(maximum, other.maximum);
}

std::uint64_t LatencyHistogram::quantile(double q) const {
  if (total == 0) return 0;
  auto rank = static_cast<std::uint64_t>(std::ceil(q * static_cast<double>(total)));
  // Even q = 0 asks for the first request, so leading empty buckets are passed over.
  rank = std::clamp<std::uint64_t>(rank, 1, total);
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    seen += counts[i];
    // The top of a bucket can lie above the largest value recorded, hence the cap.
    if (seen >= rank) return std::min(upperBoundOf(static_cast<int>(i)), maximum);
  }
  return maximum;
}

void LatencyHistogram::setBuckets(const std::vector<std::uint64_t>& values, std::uint64_t newMaximum) {
  counts.fill(0);
  total = 0;
  for (std::size_t i = 0; i < values.size() && i < counts.size(); ++i) {
    counts[i] = values[i];
    total += values[i];
  }
  maximum = newMaximum;
}

}  // namespace zv::fleet
