/*
 * Plays picture files as a camera, with the picture chosen from the app clock. The two factories
 * turn a folder or a script into a list of shots and reject bad input by throwing, so a
 * constructed feed has at least one shot. After play() and a granted permission, pump() asks
 * shotAt() which shot is due, gets its pixels from load() and publishes a numbered frame only when
 * the shot changes. Decoded pictures stay in memory until a byte budget is reached.
 */
#include "platform/camera/PictureCameraFeed.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "engine/Log.h"
#include "platform/camera/PictureFile.h"

namespace zv {
namespace {

// Decoded pictures kept in memory; past this each picture is decoded when it is shown.
constexpr std::size_t kDecodedBudgetBytes = 512u << 20;

// Case is ignored, so "A.JPG" passes. The lambda takes unsigned char because tolower() is
// undefined for negative char values.
bool isPictureFile(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Expects a trimmed, non-empty line and splits it at the first blank only, so "2.5 a b.png" gives
// 2.5 and the path "a b.png".
PictureCameraFeed::Shot parseScriptLine(const std::string& line, const std::filesystem::path& folder,
                                        const std::string& where) {
  const auto space = line.find_first_of(" \t");
  const std::string time = line.substr(0, space);
  const std::string picture = space == std::string::npos ? std::string() : trim(line.substr(space));
  double from = 0.0;
  const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), from);
  // from_chars stops at the first character it cannot use, so the end check rejects "1.5s". It
  // also accepts "inf" and "nan", which the isfinite test turns away.
  if (error != std::errc() || end != time.data() + time.size() || !std::isfinite(from) || from < 0.0)
    throw std::invalid_argument(where + ": \"" + time + "\" is not a time in seconds");
  if (picture.empty()) throw std::invalid_argument(where + ": a time needs a picture after it");
  std::filesystem::path path(picture);
  if (path.is_relative()) path = folder / path;
  return {from, path};
}

}  // namespace

std::unique_ptr<PictureCameraFeed> PictureCameraFeed::fromFolder(const std::filesystem::path& dir, double frameTime) {
  // Written as a negation so that NaN is refused too.
  if (!(frameTime > 0.0) || !std::isfinite(frameTime))
    throw std::invalid_argument("camera frames: the frame time must be a positive number of seconds");
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error))
    throw std::invalid_argument("camera frames:" + dir.string() + ": not a folder");
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file() && isPictureFile(entry.path())) pictures.push_back(entry.path());
  if (pictures.empty()) throw std::invalid_argument("camera frames:" + dir.string() + ": no PNG or JPEG pictures in it");
  // Names compare as text: "10.png" comes before "2.png" unless numbers are zero-padded.
  std::sort(pictures.begin(), pictures.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  std::vector<Shot> shots;
  // shotAt() works from loopFrameTime_ when looping and does not read these start times.
  for (std::size_t i = 0; i < pictures.size(); ++i) shots.push_back({static_cast<double>(i) * frameTime, pictures[i]});
  return std::unique_ptr<PictureCameraFeed>(new PictureCameraFeed("frames:" + dir.string(), std::move(shots), frameTime));
}

std::unique_ptr<PictureCameraFeed> PictureCameraFeed::fromScript(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::invalid_argument("camera script:" + file.string() + ": cannot be read");
  std::vector<Shot> shots;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Trimming also drops the carriage return of files with CRLF line ends.
    line = trim(line);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "camera script " + file.string() + " line " + std::to_string(number);
    Shot shot = parseScriptLine(line, file.parent_path(), where);
    // shotAt() stops at the first later shot, so it needs ascending times. Equal times pass, and
    // the last of them wins.
    if (!shots.empty() && shot.from < shots.back().from)
      throw std::invalid_argument(where + ": times must not go backwards");
    shots.push_back(std::move(shot));
  }
  if (shots.empty()) throw std::invalid_argument("camera script:" + file.string() + ": no lines \"T PATH\" in it");
  return std::unique_ptr<PictureCameraFeed>(new PictureCameraFeed("script:" + file.string(), std::move(shots), std::nullopt));
}

PictureCameraFeed::PictureCameraFeed(std::string description, std::vector<Shot> shots, std::optional<double> loopFrameTime)
    : description_(std::move(description)), shots_(std::move(shots)), loopFrameTime_(loopFrameTime) {}

void PictureCameraFeed::openForPermission() { answerPermission(CameraPermission::Granted); }

// Forgetting the start makes a slide show begin again at its first picture. A script is
// unaffected, as its times are absolute app times.
void PictureCameraFeed::stop() {
  playing_ = false;
  playStart_.reset();
}

// A slide show needs playStart_ set, which pump() does first. A script gives nullopt before its
// first shot.
std::optional<std::size_t> PictureCameraFeed::shotAt(double appTime) const {
  if (loopFrameTime_) {
    // A hair of slack so that a frame landing exactly on a boundary on the virtual clock counts.
    const double elapsed = (appTime - *playStart_) / *loopFrameTime_ + 1e-9;
    // With three pictures of 0.1 s, 0.3 s after the start divides to just under 3; the slack lifts
    // it to step 3, which wraps to picture 0. The clamp keeps a clock behind the start from
    // becoming a negative number cast to unsigned.
    const auto step = static_cast<std::uint64_t>(std::max(0.0, std::floor(elapsed)));
    return static_cast<std::size_t>(step % shots_.size());
  }
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < shots_.size() && shots_[i].from <= appTime + 1e-9; ++i) found = i;
  return found;
}

void PictureCameraFeed::pump(double appTime) {
  if (!playing_ || permission() != CameraPermission::Granted) return;
  if (!playStart_) playStart_ = appTime;
  const auto shot = shotAt(appTime);
  if (!shot || shot == shown_) return;
  // Marked before loading, so a picture that fails to decode is not tried and logged again on
  // every pump while it is due.
  shown_ = shot;
  const auto decoded = load(*shot);
  if (!decoded) return;  // logged; the previous picture stays
  // The decoded frame may be shared with the cache and is const, so the sequence number goes on a
  // copy.
  auto frame = std::make_shared<CameraFrame>(*decoded);
  frame->sequence = ++sequence_;
  setNewestFrame(std::move(frame));
}

std::shared_ptr<const CameraFrame> PictureCameraFeed::load(std::size_t shot) {
  if (const auto found = decoded_.find(shot); found != decoded_.end()) return found->second;
  std::string error;
  auto decoded = readPictureFile(shots_[shot].picture, error);
  if (!decoded) {
    Log::warning("camera " + description_ + ": " + error);
    return nullptr;
  }
  std::shared_ptr<const CameraFrame> frame = std::move(decoded);
  // Nothing is evicted: a picture that does not fit is returned uncached and decoded again next
  // time. At 1920x1080 a picture takes 8,294,400 bytes, so 64 of them fit.
  if (decodedBytes_ + frame->rgba.size() <= kDecodedBudgetBytes) {
    decodedBytes_ += frame->rgba.size();
    decoded_.emplace(shot, frame);
  }
  return frame;
}

}  // namespace zv
