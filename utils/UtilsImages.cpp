// Image download into image elements, with the disk cache of Utils.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/World.h"
#include "platform/http/HttpClient.h"
#include "platform/sdl/Texture.h"
#include "ui/Image.h"
#include "utils/CacheAddress.h"
#include "utils/PictureCodec.h"
#include "utils/Utils.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// Brings pictures from the web into image elements and keeps a copy on disk.
// fetchCachedImageFromUrl derives two paths from the address, the picture and its meta file. A
// matching meta file answers at once from disk; otherwise fetchImageFromUrl downloads as a
// routine, calls the handler and then refills the cache. LoadImage sits on top and replaces a null
// result with a texture from the asset store. The video hosts and the data path override are
// shared state that stays until set again.
Utils::VideoHosts hosts;

constexpr const char* kQuestionImages = "Textures/QuestionImages/";
constexpr const char* kMetaSuffix = ".ipmeta";

std::optional<std::string> dataPathOverride;

void writeText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::system_error(errno, std::generic_category(), "Cannot write " + path);
  file << text;
  file.close();
  if (!file) throw std::system_error(errno, std::generic_category(), "Cannot write " + path);
}

// Every character quoted, so that a host name is matched literally.
std::string literal(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    // Letters and digits stay bare, since a backslash would give some of them a meaning, as in \d;
    // "a.b" becomes "a\.b".
    if (!std::isalnum(static_cast<unsigned char>(c))) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

bool failed(const HttpRequest& request) { return request.transportError() || request.statusCode() >= 400; }

}  // namespace

std::string Utils::persistentDataPath() {
  if (dataPathOverride) return *dataPathOverride;
  return userDataDir("zevarinte-app").string();
}

void Utils::setPersistentDataPath(std::optional<std::string> path) { dataPathOverride = std::move(path); }

void Utils::LoadImage(Ref<Image> destinationImage, std::string imageURI, Action OnLoaded) {
  // The handler may run much later, so it holds a Ref and looks the image up again: if it is gone
  // by then, nothing is assigned and OnLoaded is not called. The 50 by 50 size matters only for a
  // cache hit.
  fetchCachedImageFromUrl(
      imageURI,
      [destinationImage, imageURI, OnLoaded](std::shared_ptr<Texture> texture) {
        Image* image = destinationImage.get();
        if (!image) return;
        // The whole texture, drawn from its lower-left corner.
        image->sprite = texture ? texture : image->world().assets().load<Texture>(kQuestionImages + imageURI);
        if (OnLoaded) OnLoaded();
      },
      50, 50);
}

void Utils::fetchCachedImageFromUrl(std::string url, CompletionHandler completionHandler, std::int32_t width,
                                    std::int32_t height) {
  if (url.empty()) {
    if (completionHandler) completionHandler(nullptr);
    return;
  }
  if (width <= 0 || height <= 0) throw std::invalid_argument("fetchCachedImageFromUrl: width and height must be positive");
  CacheAddress address = CacheAddress::of(url);
  // The hash gives a name of fixed length without path separators. Addresses with the same base
  // and extension share this file, and the meta file tells whether it fits the cacheCheck asked
  // for.
  std::string cachePath = persistentDataPath() + separator + "imgcache" + separator + "c_" +
                          md5(address.baseAddress) + address.extension;
  std::string metaPath = cachePath + kMetaSuffix;
  std::error_code ec;
  if (fs::exists(metaPath, ec) && _CheckCacheMeta(metaPath, address.cacheCheck)) {
    auto texture = Texture::fromPixels(width, height);
    // The meta file vouches for the picture; one that fails to decode leaves the blank texture.
    if (auto bytes = ReadAllBytes(cachePath)) decodeInto(*texture, *bytes);
    if (completionHandler) completionHandler(texture);
    return;
  }
  StartCoroutine(fetchImageFromUrl(url, std::move(completionHandler), cachePath, address.cacheCheck));
}

// Parameters are taken by value because the routine goes on after the caller's strings are gone. A
// failed request or a missing client reaches the handler as a null texture.
Routine Utils::fetchImageFromUrl(std::string url, CompletionHandler completionHandler, std::string filename,
                                 std::string cacheMeta) {
  HttpClient* client = utilsWorld().service<HttpClient>();
  if (!client) {
    Log::error("Cannot download " + url + ": this world has no HTTP client");
    if (completionHandler) completionHandler(nullptr);
    co_return;
  }
  auto request = client->get(url);
  co_await request;
  if (failed(*request)) {
    if (completionHandler) completionHandler(nullptr);
    co_return;
  }
  std::shared_ptr<Texture> texture;
  // A search, not a comparison, since the header may carry parameters after the type. A GIF leaves
  // the texture null, so the handler gets null and nothing is cached; without the header, decoding
  // is tried.
  auto type = request->header("CONTENT-TYPE");
  if (!type || type->find("image/gif") == std::string_view::npos) {
    texture = Texture::fromMemory(request->text().data(), request->text().size());
  }
  // The caller gets the picture before anything is written, so a full disk never withholds it.
  if (completionHandler) completionHandler(texture);
  if (filename.empty() || !texture) co_return;
  // Without its meta file the old entry is a miss, so an interrupted write is never served.
  fs::remove(filename + kMetaSuffix);
  WriteAllBytes(filename, encodePng(*texture));
  writeText(filename + kMetaSuffix, cacheMeta);
}

bool Utils::_CheckCacheMeta(const std::string& fmeta, std::string_view cacheCheck) {
  std::ifstream file(fmeta, std::ios::binary);
  if (!file) throw std::system_error(errno, std::generic_category(), "Cannot read " + fmeta);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Tells a read error from a plain end of file; without it, a half-read text would pass for a
  // mismatch.
  if (file.bad()) throw std::system_error(errno, std::generic_category(), "Cannot read " + fmeta);
  return text == cacheCheck;
}

const Utils::VideoHosts& Utils::videoHosts() { return hosts; }

void Utils::setVideoHosts(VideoHosts chosen) { hosts = std::move(chosen); }

std::optional<std::string> Utils::GetThumbUrlFromYoutubeUrl(std::string_view url) {
  std::string pattern = "(?:https?://)?(?:www\\.)?(?:" + literal(hosts.shortLink) + "/|" + literal(hosts.main) +
                        "(?:/embed/|/v/|/watch\\?v=))([\\p{L}\\p{Nd}_\\-]{10,12})";
  UErrorCode status = U_ZERO_ERROR;
  icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8(pattern), 0, status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("GetThumbUrlFromYoutubeUrl: bad pattern: ") + u_errorName(status));
  // The matcher keeps a reference to this string, not a copy, so it has to live until the group is
  // read.
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(url.data(), static_cast<int32_t>(url.size())));
  matcher.reset(text);
  // The whole text has to fit, so anything after the 10 to 12 characters of the id gives nullopt.
  // Group 1 is the id, as the other groups do not capture.
  if (!matcher.matches(status) || U_FAILURE(status)) return std::nullopt;
  std::string id;
  matcher.group(1, status).toUTF8String(id);
  return "http://" + hosts.thumbnails + "/vi/" + id + "/hqdefault.jpg";
}

}  // namespace zv
