#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "showserver/RedisConnection.h"
#include "showserver/Store.h"

namespace zv::showserver {

// The state in one Redis server, so that several server processes answer as one. Every change is
// a single atomic Redis command or script; "OK" means Redis has it (its own persistence settings
// decide how durable that is).
class RedisStore : public Store {
 public:
  explicit RedisStore(RedisAddress address);  // connects once, so a wrong address fails at start

  std::string describe() const override { return "Redis " + address_.url(); }
  std::string status() override;
  ClueList clues() override;
  std::vector<std::int64_t> counts(std::span<const std::string> keys) override;
  void apply(Change change, Done done) override;

 private:
  RedisConnection::Reply command(const std::vector<std::string_view>& arguments);
  bool write(const Change& change);  // false: a new clue found the collected set full

  RedisAddress address_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RedisConnection>> idle_;
};

}  // namespace zv::showserver
