#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace zv {

// An element's event (a button's click, a slider's change): calls in the order they were added.
// add() returns an id for remove(); removing or adding during invoke() takes effect next time.
template <class... Args>
class UiEvent {
 public:
  using Call = std::function<void(Args...)>;

  int add(Call call) {
    calls_.push_back({nextId_, std::move(call)});
    return nextId_++;
  }
  void remove(int id) {
    std::erase_if(calls_, [id](const Entry& e) { return e.id == id; });
  }
  void clear() { calls_.clear(); }
  std::size_t size() const { return calls_.size(); }
  void invoke(Args... args) const {
    auto snapshot = calls_;
    for (const auto& entry : snapshot) entry.call(args...);
  }

 private:
  struct Entry {
    int id;
    Call call;
  };
  std::vector<Entry> calls_;
  int nextId_ = 1;
};

}  // namespace zv
