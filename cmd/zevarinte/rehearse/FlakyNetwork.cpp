#include "FlakyNetwork.h"

#include <mutex>
#include <random>

#include "platform/net/FlakyProxy.h"

namespace zv::rehearse {

struct FlakyNetwork::Phone {
  std::unique_ptr<FlakyProxy> proxy;
  std::mt19937 random;
  std::shared_ptr<std::mutex> lateLock = std::make_shared<std::mutex>();  // the relays' threads draw too
  double nextDrop = 0;
  double dropEnds = -1;

  double draw(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); }
};

FlakyNetwork::FlakyNetwork(const std::string& serverUrl, int phones, std::uint32_t seed, double timeScale,
                           Weather weather)
    : serverUrl_(serverUrl), weather_(weather) {
  const std::uint16_t port = FlakyProxy::loopbackPort(serverUrl);
  for (int k = 0; k < phones; ++k) {
    auto phone = std::make_unique<Phone>();
    phone->proxy = std::make_unique<FlakyProxy>(port);
    phone->random.seed(seed * 7919u + static_cast<std::uint32_t>(k));
    phone->nextDrop = phone->draw(weather.dropEveryFrom / 2, weather.dropEveryTo);
    // Late answers: drawn per answer, from a generator of their own (the relays' threads call it).
    auto late = std::make_shared<std::mt19937>(seed * 104729u + static_cast<std::uint32_t>(k));
    auto lock = phone->lateLock;
    phone->proxy->setAnswerDelay([late, lock, weather, timeScale](const std::string&) {
      std::lock_guard guard(*lock);
      if (std::uniform_real_distribution<double>(0, 1)(*late) >= weather.lateShare) return FlakyProxy::Delay(0);
      const double show = std::uniform_real_distribution<double>(weather.lateFrom, weather.lateTo)(*late);
      return FlakyProxy::Delay(static_cast<long>(show / timeScale * 1000.0));
    });
    phones_.push_back(std::move(phone));
  }
}

FlakyNetwork::~FlakyNetwork() = default;

std::string FlakyNetwork::urlFor(int phone) const {
  return phones_.at(static_cast<std::size_t>(phone))->proxy->urlFor(serverUrl_);
}

void FlakyNetwork::tick(double showSeconds) {
  for (auto& phone : phones_) {
    if (phone->dropEnds >= 0 && showSeconds >= phone->dropEnds) {
      phone->proxy->setDown(false);
      phone->dropEnds = -1;
      phone->nextDrop = showSeconds + phone->draw(weather_.dropEveryFrom, weather_.dropEveryTo);
    } else if (phone->dropEnds < 0 && showSeconds >= phone->nextDrop) {
      phone->proxy->setDown(true);
      phone->dropEnds = showSeconds + phone->draw(weather_.dropFrom, weather_.dropTo);
      ++drops_;
    }
  }
}

std::string FlakyNetwork::summary() const {
  std::uint64_t cut = 0, late = 0;
  for (const auto& phone : phones_) {
    cut += phone->proxy->connectionsCut() + phone->proxy->connectionsRefused();
    late += phone->proxy->answersDelayed();
  }
  return std::to_string(drops_) + " drops, " + std::to_string(cut) + " connections cut or refused, " +
         std::to_string(late) + " answers held back";
}

}  // namespace zv::rehearse
