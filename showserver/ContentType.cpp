/*
 * Maps a file name to its Content-Type by lower-casing what follows the last dot and scanning a
 * small fixed table. Names without a dot or with an unlisted extension get the generic binary
 * type.
 */
#include "showserver/ContentType.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace zv::showserver {

namespace {

// What a browser build, its pictures and fonts, and a page beside it are made of.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> kTypes{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"data", "application/octet-stream"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"css", "text/css; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ogg", "audio/ogg"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"gz", "application/gzip"},
}};

}  // namespace

std::string_view contentTypeFor(std::string_view fileName) {
  // The last dot decides, so "app.js.gz" is typed as gzip and not as JavaScript.
  auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // A copy, since the view's characters cannot be changed. A name ending in a dot gives an empty
  // extension, which matches no entry.
  std::string extension(fileName.substr(dot + 1));
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes, hence the cast.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [known, type] : kTypes) {
    if (known == extension) return type;
  }
  return "application/octet-stream";
}

}  // namespace zv::showserver
