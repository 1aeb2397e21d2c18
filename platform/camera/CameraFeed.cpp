/*
 * Keeps a feed's single permission request. It is created before openForPermission() runs, because
 * a feed may answer inside that call, and asking again returns the same object without opening
 * anything twice.
 */
#include "platform/camera/CameraFeed.h"

namespace zv {

std::shared_ptr<CameraPermissionRequest> CameraFeed::requestPermission() {
  if (request_) return request_;
  request_ = std::make_shared<CameraPermissionRequest>();
  openForPermission();
  return request_;
}

CameraPermission CameraFeed::permission() const {
  return request_ ? request_->answer() : CameraPermission::Pending;
}

void CameraFeed::answerPermission(CameraPermission answer) {
  if (!request_) request_ = std::make_shared<CameraPermissionRequest>();
  request_->setAnswer(answer);
}

}  // namespace zv
