/*
 * Answers each permission request at once with the answer chosen at construction, logging which.
 */
#include "platform/camera/DeniedCameraFeed.h"

#include "engine/Log.h"

namespace zv {

void DeniedCameraFeed::openForPermission() {
  Log::info(answer_ == CameraPermission::Unavailable ? "camera none: no camera" : "camera denied: permission refused");
  answerPermission(answer_);
}

}  // namespace zv
