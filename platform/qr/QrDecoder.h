#pragma once
#include <optional>
#include <string>

#include "platform/camera/CameraFrame.h"

namespace zv {

// Finds a QR code in a camera picture and returns its text. Tuned for 1080p camera pictures of a
// printed card (see bench/qr); cheap to make, so one a frame is fine.
class QrDecoder {
 public:
  enum class Setup {
    Tuned,     // our set-up: fast, and finds at least what the library's defaults find
    Defaults,  // the library's default options (every format), for comparison
  };

  explicit QrDecoder(Setup setup = Setup::Tuned) : setup_(setup) {}

  // The text of a QR code in the frame, or nothing when there is none. Throws std::runtime_error
  // when the frame is malformed (size and bytes disagree) or the decoder fails.
  std::optional<std::string> decode(const CameraFrame& frame) const;

 private:
  Setup setup_;
};

}  // namespace zv
