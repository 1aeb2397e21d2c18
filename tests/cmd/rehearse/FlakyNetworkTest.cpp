#include <gtest/gtest.h>

#include <set>

#include "rehearse/FlakyNetwork.h"

namespace zv::rehearse {
namespace {

// The weather over the show: each phone has a relay of its own, and its drops come and go on the
// console's clock, as seeded.
TEST(FlakyNetwork, EachPhoneHasItsOwnRelayAndItsDropsComeAndGoOnTheShowsClock) {
  NetworkWeather weather;
  weather.dropEveryFrom = weather.dropEveryTo = 10;
  weather.dropFrom = weather.dropTo = 2;
  FlakyNetwork network("http://127.0.0.1:9/server/index.php", 3, 5, 20.0, weather);
  std::set<std::string> urls;
  for (int k = 0; k < 3; ++k) urls.insert(network.urlFor(k));
  EXPECT_EQ(urls.size(), 3u);
  for (const auto& url : urls) EXPECT_EQ(url.find("/server/index.php"), url.size() - 17) << url;

  network.tick(0.0);
  EXPECT_EQ(network.summary().rfind("0 drops", 0), 0u) << network.summary();
  network.tick(10.5);  // every phone's first drop is due within its first 10 s
  EXPECT_EQ(network.summary().rfind("3 drops", 0), 0u) << network.summary();
  network.tick(11.0);
  EXPECT_EQ(network.summary().rfind("3 drops", 0), 0u) << "a drop lasts: no new one meanwhile";
  network.tick(13.0);  // over, the next one 10 s on
  network.tick(22.0);
  EXPECT_EQ(network.summary().rfind("3 drops", 0), 0u) << network.summary();
  network.tick(23.5);
  EXPECT_EQ(network.summary().rfind("6 drops", 0), 0u) << network.summary();
  EXPECT_THROW(FlakyNetwork("http://192.0.2.1:80/server/index.php", 1, 1, 20.0), std::invalid_argument);
}

}  // namespace
}  // namespace zv::rehearse
