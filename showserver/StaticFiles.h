#pragma once
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <filesystem>

#include "showserver/FileAnswer.h"
#include "showserver/FileCache.h"

namespace zv::showserver {

// The web folder served at "/" beside the API (--web): GET and HEAD of its files, with their
// content type, the precompressed FILE.gz when the client accepts gzip, ETag revalidation, and
// the cross-origin isolation a threaded browser build needs. Any thread.
//
// Caching: a name that carries a content hash (app.3f2a9c1d.js) never changes, so it may be kept
// a year; every other file, the page first of all, is revalidated on each use ("no-cache" with an
// ETag, answered 304 when unchanged), so a rebuilt app reaches the phones on their next load.
class StaticFiles {
 public:
  static constexpr std::size_t kDefaultCacheBytes = 256u << 20;

  // Throws std::runtime_error when root is no folder.
  explicit StaticFiles(const std::filesystem::path& root, std::size_t cacheBytes = kDefaultCacheBytes);

  FileAnswer answer(const boost::beast::http::request<boost::beast::http::string_body>& request);
  const std::filesystem::path& root() const { return files_.root(); }

 private:
  FileCache files_;
};

}  // namespace zv::showserver
