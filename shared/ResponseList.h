#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// A listener's response: an ordered list of calls, set up when the scene is built, each taking the
// channel's value (or nothing).
template <class... Args>
class ResponseList {
 public:
  using Call = std::function<void(Args...)>;

  void add(Call call) { calls_.push_back(std::move(call)); }
  // Invokes every call in its configured order. Errors are not caught: they reach the raiser.
  void Invoke(Args... value) const {
    for (const auto& call : calls_) call(value...);
  }
  std::size_t size() const { return calls_.size(); }

 private:
  std::vector<Call> calls_;
};

using IntEvent = ResponseList<std::int32_t>;
using StringEvent = ResponseList<const std::string&>;

}  // namespace zv
