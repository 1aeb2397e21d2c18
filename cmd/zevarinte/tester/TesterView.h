#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "shared/ServerData.h"
#include "ui/Text.h"

namespace zv {

class TesterLog;

// Keeps the tester's screen current: the status the server manager last read, and the log.
class TesterView : public Component {
 public:
  std::shared_ptr<ServerData> Data;
  std::shared_ptr<TesterLog> Lines;
  Ref<Text> Status;
  Ref<Text> LogText;

 protected:
  void Update() override;
};

}  // namespace zv
