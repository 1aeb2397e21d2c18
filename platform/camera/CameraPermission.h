#pragma once
#include "engine/PendingOperation.h"

namespace zv {

// Refused: the user did not allow the camera. Unavailable: there is no camera to allow.
enum class CameraPermission { Pending, Granted, Refused, Unavailable };

const char* toString(CameraPermission permission);

// The answer to a camera permission request; a routine co_awaits it. Answered once, on the frame
// loop's thread (inside requestPermission() or a later CameraFeed::pump()).
class CameraPermissionRequest : public PendingOperation {
 public:
  CameraPermission answer() const { return answer_; }
  bool granted() const { return answer_ == CameraPermission::Granted; }
  void setAnswer(CameraPermission answer);

 private:
  CameraPermission answer_ = CameraPermission::Pending;
};

}  // namespace zv
