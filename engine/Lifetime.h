#pragma once
#include <memory>

namespace zv {

// Base of everything a Ref can point at. The token lives exactly as long as the object is alive,
// so weak handles read empty once the object has been destroyed.
class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() = default;

  std::weak_ptr<const void> aliveToken() const { return token_; }
  bool alive() const { return token_ != nullptr; }

 protected:
  // Called when the object is destroyed, before its memory goes: every Ref reads empty from here.
  void expire() { token_.reset(); }

 private:
  std::shared_ptr<const void> token_ = std::make_shared<int>(0);
};

}  // namespace zv
