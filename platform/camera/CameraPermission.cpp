/*
 * Names permission answers as text and lets a request be answered at most once.
 */
#include "platform/camera/CameraPermission.h"

namespace zv {

const char* toString(CameraPermission permission) {
  switch (permission) {
    case CameraPermission::Pending: return "pending";
    case CameraPermission::Granted: return "granted";
    case CameraPermission::Refused: return "refused";
    case CameraPermission::Unavailable: return "no camera";
  }
  return "?";
}

void CameraPermissionRequest::setAnswer(CameraPermission answer) {
  // Pending is no answer, and a second answer must not complete the request again.
  if (isDone() || answer == CameraPermission::Pending) return;
  answer_ = answer;
  complete();
}

}  // namespace zv
