/*
 * Refuses the permission at once, while requestPermission() is still running.
 */
#include "platform/camera/DeniedCameraFeed.h"

#include "engine/Log.h"

namespace zv {

void DeniedCameraFeed::openForPermission() {
  Log::info("camera denied: permission refused");
  answerPermission(CameraPermission::Refused);
}

}  // namespace zv
