#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"

namespace zv {

// Put on an opened modal by the ScreenManager: writes "modal NAME closed" when the modal's object
// goes, however it was closed (its own close, a dismiss, the scene ending).
class ModalCloseLog : public Component {
 public:
  explicit ModalCloseLog(std::string modalName) : modalName_(std::move(modalName)) {}

 protected:
  void OnDestroy() override { Log::info("modal " + modalName_ + " closed"); }

 private:
  std::string modalName_;
};

}  // namespace zv
