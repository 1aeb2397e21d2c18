#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {
class FlakyProxy;
}

namespace zv::rehearse {

// --flaky-network: a FlakyProxy between every phone and the server, and weather that moves over
// the show: now and then a phone loses the server for a few show seconds (its connections cut,
// new ones refused), and some answers come late. Seeded: a rehearsal repeats. Times are on the
// console's clock; the relays' real delays are scaled by the time scale.
struct NetworkWeather {
  double dropEveryFrom = 40, dropEveryTo = 120;  // show seconds between the drops of one phone
  double dropFrom = 2, dropTo = 7;                // how long a drop lasts
  double lateShare = 0.15;                        // answers held back
  double lateFrom = 0.3, lateTo = 2.5;            // by this many show seconds
};

class FlakyNetwork {
 public:
  using Weather = NetworkWeather;

  FlakyNetwork(const std::string& serverUrl, int phones, std::uint32_t seed, double timeScale, Weather weather = {});
  ~FlakyNetwork();

  // The address phone k talks to.
  std::string urlFor(int phone) const;
  // Moves the drops on to this show second.
  void tick(double showSeconds);
  // "12 drops, 40 connections cut or refused, 311 answers held back".
  std::string summary() const;

 private:
  struct Phone;
  std::vector<std::unique_ptr<Phone>> phones_;
  std::string serverUrl_;
  Weather weather_;
  long drops_ = 0;
};

}  // namespace zv::rehearse
