#include "showserver/RedisStore.h"

namespace zv::showserver {

RedisStore::RedisStore(RedisAddress address, RedisWriter::Clock::duration writeSpacing)
    : address_(std::move(address)), replica_(address_, copy_, applied_), writer_(address_, applied_, writeSpacing),
      sharedPresence_(address_, presence()) {
  replica_.load();
  replica_.start();
  sharedPresence_.start();
}

}  // namespace zv::showserver
