// QR decoding of camera-like 1080p pictures: our decoder set-up (QrDecoder::Setup::Tuned) against
// the library's default options, side by side in one run on the same seeded pictures, with a few
// other set-ups that were tried, for reference.
// Run: build/bench/qr/qr_bench   (ZEVARINTE_QR_SHOTS=N pictures, default 150;
//                                 ZEVARINTE_QR_LIST=1 lists them and every miss on stderr)
// Each row decodes every picture once an iteration and reports:
//   found/coded  pictures whose code was read correctly, of those that show one
//   wrong        pictures read as another text, or as a code where there is none
//   median_ms    median time per picture over all pictures; nocode_ms: over pictures without a code
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>

#include <ZXing/ReadBarcode.h>

#include "bench/qr/CameraShots.h"
#include "platform/qr/QrDecoder.h"

namespace zv::bench {
namespace {

constexpr std::uint32_t kSeed = 20261224;

bool listing() { return std::getenv("ZEVARINTE_QR_LIST") != nullptr; }

const std::vector<CameraShot>& shots() {
  static const std::vector<CameraShot> made = [] {
    const char* count = std::getenv("ZEVARINTE_QR_SHOTS");
    auto generated = makeCameraShots(kSeed, count ? std::max(1, std::atoi(count)) : 150);
    if (listing())
      for (std::size_t i = 0; i < generated.size(); ++i) std::cerr << "shot " << i << ": " << generated[i].look << "\n";
    return generated;
  }();
  return made;
}

using Decode = std::function<std::optional<std::string>(const CameraFrame&)>;

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void runDecoder(benchmark::State& state, const Decode& decode) {
  const auto& set = shots();
  std::vector<double> all, withoutCode;
  int found = 0, wrong = 0, coded = 0;
  CameraFrame fresh;
  for (auto _ : state) {
    found = wrong = coded = 0;
    for (const auto& shot : set) {
      // Copied first, as the camera's streaming thread copies each picture it hands over: a fresh
      // camera frame is in the cache, not cold in memory.
      fresh = shot.frame;
      const auto start = std::chrono::steady_clock::now();
      const auto text = decode(fresh);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      benchmark::DoNotOptimize(text);
      all.push_back(ms);
      if (!shot.code) withoutCode.push_back(ms);
      coded += shot.code ? 1 : 0;
      found += text && text == shot.code ? 1 : 0;
      wrong += text && text != shot.code ? 1 : 0;
      if (listing() && text != shot.code) std::cerr << "  missed by this row: " << shot.look << "\n";
    }
  }
  state.counters["found"] = found;
  state.counters["coded"] = coded;
  state.counters["wrong"] = wrong;
  state.counters["median_ms"] = median(all);
  state.counters["nocode_ms"] = median(withoutCode);
}

void BM_QrDefaults(benchmark::State& state) {
  const QrDecoder decoder(QrDecoder::Setup::Defaults);
  runDecoder(state, [&](const CameraFrame& frame) { return decoder.decode(frame); });
}

void BM_QrTuned(benchmark::State& state) {
  const QrDecoder decoder(QrDecoder::Setup::Tuned);
  runDecoder(state, [&](const CameraFrame& frame) { return decoder.decode(frame); });
}

// Both set-ups on each picture in turn (in alternating order), so that a busy machine weighs on
// both alike: the figure to compare. ratio = tuned median / defaults median.
void BM_QrSideBySide(benchmark::State& state) {
  const QrDecoder tuned(QrDecoder::Setup::Tuned), defaults(QrDecoder::Setup::Defaults);
  std::vector<double> tunedMs, defaultsMs;
  int tunedFound = 0, defaultsFound = 0;
  CameraFrame fresh;
  const auto timed = [&](const QrDecoder& decoder, const CameraShot& shot, std::vector<double>& times) {
    fresh = shot.frame;
    const auto start = std::chrono::steady_clock::now();
    const auto text = decoder.decode(fresh);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return text && text == shot.code ? 1 : 0;
  };
  const auto& set = shots();
  for (auto _ : state) {
    tunedFound = defaultsFound = 0;
    bool tunedFirst = false;
    for (const auto& shot : set) {
      tunedFirst = !tunedFirst;
      if (tunedFirst) tunedFound += timed(tuned, shot, tunedMs);
      defaultsFound += timed(defaults, shot, defaultsMs);
      if (!tunedFirst) tunedFound += timed(tuned, shot, tunedMs);
    }
  }
  state.counters["tuned_found"] = tunedFound;
  state.counters["defaults_found"] = defaultsFound;
  state.counters["tuned_ms"] = median(tunedMs);
  state.counters["defaults_ms"] = median(defaultsMs);
  state.counters["ratio"] = median(tunedMs) / median(defaultsMs);
}

// --- other set-ups, straight on the library -------------------------------------------------

ZXing::DecodeHints qrOnly(ZXing::Binarizer binarizer = ZXing::Binarizer::LocalAverage) {
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(false).setTryRotate(false).setTryDownscale(false);
  hints.setBinarizer(binarizer);
  return hints;
}

std::optional<std::string> readView(const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
  const auto result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return std::nullopt;
  return result.text();
}

// The library reading every step-th pixel of every step-th row itself (no averaging).
ZXing::ImageView subsampled(const CameraFrame& frame, int step) {
  return ZXing::ImageView(frame.rgba.data(), frame.width / step, frame.height / step, ZXing::ImageFormat::RGBX,
                          frame.width * 4 * step, 4 * step);
}

void BM_QrOnlyFullSize(benchmark::State& state) {
  const auto hints = qrOnly();
  runDecoder(state, [&](const CameraFrame& frame) { return readView(subsampled(frame, 1), hints); });
}

void BM_QrOnlySubsampled(benchmark::State& state, int step, ZXing::Binarizer binarizer) {
  const auto hints = qrOnly(binarizer);
  runDecoder(state, [&](const CameraFrame& frame) { return readView(subsampled(frame, step), hints); });
}

// Half size first, the whole picture when that finds nothing.
void BM_QrHalfThenFull(benchmark::State& state) {
  const auto hints = qrOnly();
  runDecoder(state, [&](const CameraFrame& frame) {
    if (auto text = readView(subsampled(frame, 2), hints)) return text;
    return readView(subsampled(frame, 1), hints);
  });
}

using ZXing::Binarizer;
BENCHMARK(BM_QrSideBySide)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_QrDefaults)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_QrTuned)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_QrOnlyFullSize)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_QrOnlySubsampled, half, 2, Binarizer::LocalAverage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_QrOnlySubsampled, half_global_histogram, 2, Binarizer::GlobalHistogram)
    ->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_QrOnlySubsampled, third, 3, Binarizer::LocalAverage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_QrHalfThenFull)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zv::bench
