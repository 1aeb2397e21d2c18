/*
 * Makes synthetic camera pictures, most steps drawn at random, for which the right QR answer is
 * known. Each shot starts as a grey background, may get a QR card drawn through a perspective map,
 * and is then lit, blurred, given noise and passed through JPEG. The grey scene is changed in
 * place as floats and becomes RGBA bytes in the last step. One random generator runs through all
 * shots, so adding, removing or reordering a draw changes everything after it for the same seed.
 */
#include "bench/qr/CameraShots.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/qr/QrPicture.h"

namespace zv::bench {
namespace {

using Random = std::mt19937;

double uniform(Random& random, double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }

struct Point {
  double x, y;
};

// The 3x3 projective map taking the unit square's corners (0,0) (1,0) (1,1) (0,1) to quad.
using Homography = std::array<double, 9>;

// Solves the map directly from the corners, which must come in the order given above. g and h
// carry the perspective and are 0 for a parallelogram. Corners (10,20) (110,20) (110,120) (10,120)
// give x = 100u + 10 and y = 100v + 20, so the middle (0.5,0.5) lands on (60,70). Corners 1, 2 and
// 3 must not lie on one line, or det is 0.
Homography squareTo(const std::array<Point, 4>& q) {
  const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x, dx3 = q[0].x - q[1].x + q[2].x - q[3].x;
  const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y, dy3 = q[0].y - q[1].y + q[2].y - q[3].y;
  const double det = dx1 * dy2 - dx2 * dy1;
  const double g = (dx3 * dy2 - dx2 * dy3) / det, h = (dx1 * dy3 - dx3 * dy1) / det;
  return {q[1].x - q[0].x + g * q[1].x, q[3].x - q[0].x + h * q[3].x, q[0].x,
          q[1].y - q[0].y + g * q[1].y, q[3].y - q[0].y + h * q[3].y, q[0].y,
          g, h, 1.0};
}

// The matrix of cofactors divided by the determinant, which must not be 0. A, B and C are the
// cofactors of the first row and serve both for the determinant and as the first column of the
// result.
Homography inverse(const Homography& m) {
  const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const double det = a * A + b * B + c * C;
  return {A / det, -(b * i - c * h) / det, (b * f - c * e) / det,
          B / det, (a * i - c * g) / det, -(a * f - c * d) / det,
          C / det, -(a * h - b * g) / det, (a * e - b * d) / det};
}

// Grey, 0..255, one float a pixel: the scene before the camera's own faults are added.
struct Grey {
  int width, height;
  // Stored row by row. Values may leave 0..255 while the scene is built and lit; expose clamps
  // them at the end.
  std::vector<float> value;
  float& at(int x, int y) { return value[static_cast<std::size_t>(y) * width + x]; }
};

// A table or a stage floor: a few soft blobs over a gradient.
Grey background(Random& random, int width, int height) {
  Grey scene{width, height, std::vector<float>(static_cast<std::size_t>(width) * height)};
  // The slopes are divided by the size, so the gradient changes the grey by at most 60 across the
  // picture whatever its resolution.
  const double base = uniform(random, 40, 170), slopeX = uniform(random, -60, 60) / width, slopeY = uniform(random, -60, 60) / height;
  struct Blob { double x, y, radius, amount; };
  std::vector<Blob> blobs;
  for (int i = 0; i < 6; ++i)
    blobs.push_back({uniform(random, 0, width), uniform(random, 0, height), uniform(random, 80, 500), uniform(random, -50, 50)});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double value = base + slopeX * x + slopeY * y;
      for (const auto& blob : blobs) {
        // The squared distance in units of the blob's radius. Beyond two radii the blob is
        // skipped: exp(-4) is about 0.018, less than one grey level even for an amount of 50.
        const double d2 = ((x - blob.x) * (x - blob.x) + (y - blob.y) * (y - blob.y)) / (blob.radius * blob.radius);
        if (d2 < 4.0) value += blob.amount * std::exp(-d2);
      }
      scene.at(x, y) = static_cast<float>(value);
    }
  return scene;
}

// Draws the card (the QR picture with its white margin, on off-white paper) through the map.
void drawCard(Grey& scene, const CameraFrame& card, const Homography& toFrame, float paper, float ink) {
  // Walks over the frame's pixels and maps each back to the card. Going the other way would leave
  // holes wherever the card is enlarged.
  const Homography toCard = inverse(toFrame);
  std::array<Point, 4> corners;
  for (int i = 0; i < 4; ++i) {
    // Corners 0 to 3 are (0,0) (1,0) (1,1) (0,1), the order squareTo uses.
    const double u = (i == 1 || i == 2) ? 1 : 0, v = (i >= 2) ? 1 : 0;
    const double w = toFrame[6] * u + toFrame[7] * v + toFrame[8];
    corners[i] = {(toFrame[0] * u + toFrame[1] * v + toFrame[2]) / w, (toFrame[3] * u + toFrame[4] * v + toFrame[5]) / w};
  }
  double left = scene.width, right = 0, top = scene.height, bottom = 0;
  for (const auto& c : corners) {
    left = std::min(left, c.x), right = std::max(right, c.x), top = std::min(top, c.y), bottom = std::max(bottom, c.y);
  }
  // Limits the work to the box around the card, cut to the frame, so a card reaching over the edge
  // is clipped and not written outside the buffer.
  const int x0 = std::max(0, static_cast<int>(left)), x1 = std::min(scene.width - 1, static_cast<int>(right) + 1);
  const int y0 = std::max(0, static_cast<int>(top)), y1 = std::min(scene.height - 1, static_cast<int>(bottom) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Pixels are sampled at their centres, which also explains the -0.5 when card coordinates
      // are worked out below.
      const double px = x + 0.5, py = y + 0.5;
      const double w = toCard[6] * px + toCard[7] * py + toCard[8];
      const double u = (toCard[0] * px + toCard[1] * py + toCard[2]) / w;
      const double v = (toCard[3] * px + toCard[4] * py + toCard[5]) / w;
      if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
      // Bilinear sample of the card's dark/light modules.
      const double cx = u * card.width - 0.5, cy = v * card.height - 0.5;
      // Stopping at width - 2 keeps ix + 1 inside the card, which must therefore be at least 2
      // pixels each way. In the outer half pixel cx is negative, say -0.4: ix becomes 0 and fx is
      // clamped to 0, so the edge pixel is used as it is.
      const int ix = std::clamp(static_cast<int>(std::floor(cx)), 0, card.width - 2);
      const int iy = std::clamp(static_cast<int>(std::floor(cy)), 0, card.height - 2);
      const double fx = std::clamp(cx - ix, 0.0, 1.0), fy = std::clamp(cy - iy, 0.0, 1.0);
      const auto sample = [&](int sx, int sy) { return card.rgba[(static_cast<std::size_t>(sy) * card.width + sx) * 4] / 255.0; };
      const double light = (sample(ix, iy) * (1 - fx) + sample(ix + 1, iy) * fx) * (1 - fy) +
                           (sample(ix, iy + 1) * (1 - fx) + sample(ix + 1, iy + 1) * fx) * fy;
      // Light 0 gives ink and 1 gives paper: with ink 20 and paper 220, a point halfway between a
      // dark and a light module becomes 120.
      scene.at(x, y) = static_cast<float>(ink + (paper - ink) * light);
    }
}

// A lamp to one side and the lens's darker corners.
void unevenLight(Grey& scene, Random& random) {
  // The lamp may stand up to 0.3 of the picture's size outside it, so some shots show just the
  // fading side of its light.
  const double lampX = uniform(random, -0.3, 1.3) * scene.width, lampY = uniform(random, -0.3, 1.3) * scene.height;
  const double reach = uniform(random, 0.5, 1.5) * scene.width, dim = uniform(random, 0.35, 0.8), vignette = uniform(random, 0.0, 0.35);
  for (int y = 0; y < scene.height; ++y)
    for (int x = 0; x < scene.width; ++x) {
      const double lamp = std::exp(-((x - lampX) * (x - lampX) + (y - lampY) * (y - lampY)) / (reach * reach));
      const double nx = (x - scene.width / 2.0) / (scene.width / 2.0), ny = (y - scene.height / 2.0) / (scene.height / 2.0);
      // The lamp part runs from 1.15 at the lamp down towards dim far away. nx² + ny² is 2 in the
      // corners, so halving it makes vignette the share of light lost there: 0.3 leaves 70 %.
      const double factor = (dim + (1.15 - dim) * lamp) * (1.0 - vignette * (nx * nx + ny * ny) / 2.0);
      scene.at(x, y) = static_cast<float>(scene.at(x, y) * factor);
    }
}

// Box blur, three passes a direction (close to a Gaussian).
void blur(Grey& scene, int radius) {
  if (radius <= 0) return;
  std::vector<float> line;
  // index turns a position and a line number into a place in the buffer, which lets the same code
  // blur rows and columns.
  const auto pass = [&](int length, int lines, auto index) {
    line.resize(length);
    for (int l = 0; l < lines; ++l)
      for (int repeat = 0; repeat < 3; ++repeat) {
        // The pass reads from this copy because it overwrites the scene as it goes.
        for (int i = 0; i < length; ++i) line[i] = scene.value[index(i, l)];
        double sum = 0;
        // The window around position 0, with the edge pixel repeated for places outside the line.
        for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, length - 1)];
        for (int i = 0; i < length; ++i) {
          scene.value[index(i, l)] = static_cast<float>(sum / (2 * radius + 1));
          // Slides the window one step, so the cost does not grow with the radius. With radius 1,
          // going from position 0 to 1 adds line[2] and drops line[-1], which is clamped to
          // line[0] just as in the starting sum.
          sum += line[std::min(i + radius + 1, length - 1)] - line[std::max(i - radius, 0)];
        }
      }
  };
  const int w = scene.width, h = scene.height;
  pass(w, h, [w](int i, int l) { return static_cast<std::size_t>(l) * w + i; });
  pass(h, w, [w](int i, int l) { return static_cast<std::size_t>(i) * w + l; });
}

// Sensor noise per channel and a slight colour cast, then JPEG at the given quality and back.
CameraFrame expose(const Grey& scene, Random& random, double noise, int quality) {
  CameraFrame frame;
  frame.width = scene.width;
  frame.height = scene.height;
  frame.rgba.resize(static_cast<std::size_t>(scene.width) * scene.height * 4);
  std::normal_distribution<float> grain(0.0f, static_cast<float>(noise));
  // Green stays at 1, so red and blue shift against it and the overall brightness hardly changes.
  const std::array<float, 3> cast = {static_cast<float>(uniform(random, 0.9, 1.1)), 1.0f,
                                     static_cast<float>(uniform(random, 0.85, 1.1))};
  for (std::size_t i = 0; i < scene.value.size(); ++i) {
    // Each channel gets its own grain. The clamp must come before the cast, since converting a
    // float outside the byte's range is undefined.
    for (int c = 0; c < 3; ++c)
      frame.rgba[i * 4 + c] = static_cast<std::uint8_t>(std::clamp(scene.value[i] * cast[c] + grain(random), 0.0f, 255.0f));
    frame.rgba[i * 4 + 3] = 255;
  }
  // The surface borrows the frame's pixels without copying them, so the buffer must not be resized
  // while it lives. RGBA32 means the bytes lie in the order R, G, B, A on any machine.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(frame.rgba.data(), frame.width, frame.height, 32,
                                                            frame.width * 4, SDL_PIXELFORMAT_RGBA32);
  std::vector<std::uint8_t> jpeg(frame.rgba.size());
  SDL_RWops* out = SDL_RWFromMem(jpeg.data(), static_cast<int>(jpeg.size()));
  // The 0 leaves the stream open after saving, because its position is read next as the length of
  // the JPEG.
  if (!surface || !out || IMG_SaveJPG_RW(surface, out, 0, quality) != 0)
    throw std::runtime_error(std::string("JPEG encoding failed: ") + SDL_GetError());
  const auto size = SDL_RWtell(out);
  SDL_RWclose(out);
  SDL_FreeSurface(surface);
  // Reads just the bytes written, not the whole buffer; the 1 closes the stream after loading.
  SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(jpeg.data(), static_cast<int>(size)), 1);
  SDL_Surface* rgba = decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (decoded) SDL_FreeSurface(decoded);
  if (!rgba) throw std::runtime_error(std::string("JPEG decoding failed: ") + IMG_GetError());
  // Copied row by row, as SDL may pad its rows and pitch can be more than width * 4. This replaces
  // the pixels from before the JPEG step.
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(frame.rgba.data() + static_cast<std::size_t>(y) * frame.width * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<std::size_t>(frame.width) * 4);
  SDL_FreeSurface(rgba);
  return frame;
}

// The card is drawn before light and blur so that both affect it and the background alike; noise
// and JPEG come last, as in a camera. look records the chosen values in words, so a shot that
// fails to read can be described.
CameraShot makeShot(Random& random, const CameraShotOptions& options) {
  CameraShot shot;
  std::ostringstream look;
  Grey scene = background(random, options.width, options.height);
  // A share of 0.2 leaves about one shot in five without a card; shot.code then stays unset.
  if (uniform(random, 0, 1) >= options.withoutCodeShare) {
    const int clue = std::uniform_int_distribution<int>(1, 44)(random);
    shot.code = std::to_string(clue);
    const CameraFrame card = makeQrPicture(*shot.code, 4, 4);  // 29 modules across with the margin
    const double side = uniform(random, 170, 760);           // pixels across the card
    const double angle = uniform(random, 0, 2 * M_PI), tilt = uniform(random, 0.0, 0.22);
    // A turned card's corners lie about 0.71 of its side from the centre, so at 0.6 from the edge
    // a corner may be cut off.
    const double cx = uniform(random, side * 0.6, options.width - side * 0.6);
    const double cy = uniform(random, side * 0.6, options.height - side * 0.6);
    std::array<Point, 4> quad;
    for (int i = 0; i < 4; ++i) {
      // Corners are a quarter turn apart, starting at -135 degrees: at angle 0 that is the upper
      // left, since y grows downwards, and the rest follow in squareTo's order.
      const double a = angle + i * M_PI / 2;
      // Tilting away shrinks one side of the card; a little jitter on every corner.
      const double shrink = 1.0 - tilt * (i == 2 || i == 3 ? 1.0 : -0.3);
      const double r = side / std::sqrt(2.0) * shrink;
      quad[i] = {cx + r * std::cos(a - M_PI * 0.75) + uniform(random, -1, 1) * side * 0.02,
                 cy + r * std::sin(a - M_PI * 0.75) + uniform(random, -1, 1) * side * 0.02};
    }
    // The two ranges do not overlap, so paper is always at least 130 levels lighter than ink
    // before the light is applied.
    const float paper = static_cast<float>(uniform(random, 190, 250)), ink = static_cast<float>(uniform(random, 10, 60));
    drawCard(scene, card, squareTo(quad), paper, ink);
    look << "code " << *shot.code << ", card " << static_cast<int>(side) << " px, " << static_cast<int>(angle * 180 / M_PI)
         << " deg, tilt " << static_cast<int>(tilt * 100) << "%";
  } else {
    look << "no code";
  }
  unevenLight(scene, random);
  const int radius = std::uniform_int_distribution<int>(0, 2)(random);
  blur(scene, radius);
  const double noise = uniform(random, 1, 10);
  const int quality = std::uniform_int_distribution<int>(35, 90)(random);
  shot.frame = expose(scene, random, noise, quality);
  look << ", blur " << radius << ", noise " << static_cast<int>(noise) << ", JPEG " << quality;
  shot.look = look.str();
  return shot;
}

}  // namespace

std::vector<CameraShot> makeCameraShots(std::uint32_t seed, int count, const CameraShotOptions& options) {
  // The same seed and options give the same shots, and a larger count just adds more at the end.
  // Another standard library may draw different values, as the distributions' methods are not
  // fixed by the standard.
  Random random(seed);
  std::vector<CameraShot> shots;
  shots.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    shots.push_back(makeShot(random, options));
    // Sequence numbers start at 1.
    shots.back().frame.sequence = static_cast<std::uint64_t>(i + 1);
  }
  return shots;
}

}  // namespace zv::bench
