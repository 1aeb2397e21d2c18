/*
 * Latencies are recorded into histograms, and quantiles, count and maximum are read back, directly
 * and after merging or restoring. Buckets make most quantiles approximate, so those are compared
 * within 1.6 %, while the count and the maximum must be exact.
 */
#include <gtest/gtest.h>

#include "bench/fleet/LatencyHistogram.h"

namespace zv::fleet {
namespace {

// A latency read back from the histogram is never below the one recorded and at most 1.6 % above.
TEST(LatencyHistogram, AQuantileIsTheRecordedLatencyWithinItsBucket) {
  for (std::uint64_t micros : {0ull, 1ull, 63ull, 64ull, 127ull, 128ull, 1000ull, 49'999ull, 123'456ull, 3'600'000'000ull}) {
    LatencyHistogram histogram;
    histogram.record(micros);
    histogram.record(10'000'000'000ull);  // a larger one, so the max does not cap the answer
    auto median = histogram.quantile(0.5);
    EXPECT_GE(median, micros);
    // The extra 0.5 matters for small values: 0 and 1 must come back exactly, while 63 may come
    // back as 64.
    EXPECT_LE(static_cast<double>(median), static_cast<double>(micros) * 1.016 + 0.5) << micros;
  }
}

TEST(LatencyHistogram, QuantilesCountTheSortedRequests) {
  LatencyHistogram histogram;
  EXPECT_EQ(histogram.quantile(0.99), 0u);
  // The values are 10 to 10'000 in steps of 10, so the 500th is 5000 and the 990th is 9900.
  for (std::uint64_t micros = 1; micros <= 1000; ++micros) histogram.record(micros * 10);
  EXPECT_EQ(histogram.count(), 1000u);
  EXPECT_NEAR(static_cast<double>(histogram.quantile(0.5)), 5000, 5000 * 0.016);
  EXPECT_NEAR(static_cast<double>(histogram.quantile(0.99)), 9900, 9900 * 0.016);
  EXPECT_EQ(histogram.quantile(1.0), 10'000u);
  EXPECT_EQ(histogram.max(), 10'000u);
}

TEST(LatencyHistogram, MergedAndRestoredHistogramsAnswerAsOne) {
  LatencyHistogram fast, slow, both;
  for (int i = 0; i < 900; ++i) fast.record(500), both.record(500);
  for (int i = 0; i < 100; ++i) slow.record(80'000), both.record(80'000);
  fast.merge(slow);
  EXPECT_EQ(fast.count(), 1000u);
  EXPECT_EQ(fast.quantile(0.9), both.quantile(0.9));
  // The 900 fast requests end exactly at quantile 0.9; 0.91 is the 910th request and so a slow
  // one.
  EXPECT_EQ(fast.quantile(0.91), both.quantile(0.91));
  EXPECT_GE(fast.quantile(0.91), 80'000u);
  EXPECT_EQ(fast.max(), 80'000u);

  LatencyHistogram restored;
  // The count is not handed over, so it must be worked out from the buckets.
  restored.setBuckets(fast.buckets(), fast.max());
  EXPECT_EQ(restored.count(), 1000u);
  EXPECT_EQ(restored.quantile(0.5), fast.quantile(0.5));
  EXPECT_EQ(restored.quantile(0.99), fast.quantile(0.99));
}

}  // namespace
}  // namespace zv::fleet
