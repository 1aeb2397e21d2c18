#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera/CameraFrame.h"

namespace zv::bench {

// A camera-like picture and the code text it shows (none for a frame without a code).
struct CameraShot {
  CameraFrame frame;
  std::optional<std::string> code;
  std::string look;  // what the generator did, for reading the results
};

struct CameraShotOptions {
  int width = 1920;
  int height = 1080;
  double withoutCodeShare = 0.15;
};

// Makes `count` pictures as a phone held over a printed clue card would: a QR card of a random
// clue number at a random size, angle and tilt on a textured background, under uneven light,
// blurred, noisy and JPEG-compressed by random amounts. The same seed gives the same pictures.
std::vector<CameraShot> makeCameraShots(std::uint32_t seed, int count, const CameraShotOptions& options = {});

}  // namespace zv::bench
