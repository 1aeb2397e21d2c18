/*
 * Finds a font file for each style once, at construction, then opens sizes on demand and answers
 * measuring and drawing requests from them. Every text call goes through font(), which picks the
 * file, limits the size and keeps the opened font in open_ for later calls. files_ is filled only
 * by the constructor, and if it stays empty the metrics fall back to plain numbers and nothing is
 * rendered.
 */
#include "platform/sdl/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Log.h"
#include "platform/sdl/SdlSystem.h"

namespace zv {
namespace {

const char* fileName(FontStyle style) {
  switch (style) {
    case FontStyle::Bold: return "DejaVuSans-Bold.ttf";
    case FontStyle::Italic: return "DejaVuSans-Oblique.ttf";
    case FontStyle::BoldItalic: return "DejaVuSans-BoldOblique.ttf";
    case FontStyle::Regular: break;
  }
  return "DejaVuSans.ttf";
}

const char* fontconfigPattern(FontStyle style) {
  switch (style) {
    case FontStyle::Bold: return "DejaVu Sans:style=Bold";
    case FontStyle::Italic: return "DejaVu Sans:style=Oblique";
    case FontStyle::BoldItalic: return "DejaVu Sans:style=Bold Oblique";
    case FontStyle::Regular: break;
  }
  return "DejaVu Sans:style=Book";
}

std::optional<std::filesystem::path> askFontconfig(FontStyle style) {
  // A fixed command line: nothing from outside reaches the shell.
  const std::string command = std::string("fc-match -f '%{file}' '") + fontconfigPattern(style) + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::array<char, 512> buffer{};
  // A path longer than the buffer arrives in several pieces, which are joined here; the format
  // prints no newline, so the result can be used as a path unchanged.
  std::string out;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  pclose(pipe);
  // fc-match answers with its nearest match even when the requested family is missing, so a file
  // found this way may be another typeface.
  if (out.empty() || out.find(".ttf") == std::string::npos) return std::nullopt;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(out, ignored)) return std::nullopt;
  return std::filesystem::path(out);
}

int clampSize(int pixelSize) { return std::clamp(pixelSize, 1, 1000); }

}  // namespace

std::optional<std::filesystem::path> FontLibrary::findFile(FontStyle style,
                                                           const std::optional<std::filesystem::path>& assetRoot) {
  std::vector<std::filesystem::path> folders;
  if (const char* dir = std::getenv("ZEVARINTE_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
  if (assetRoot) folders.push_back(*assetRoot / "Fonts");
  folders.emplace_back("/usr/share/fonts/truetype/dejavu");
  for (const auto& folder : folders) {
    // The error_code overload makes an unreadable folder count as "not here" instead of throwing,
    // so the search moves on.
    std::error_code ignored;
    auto candidate = folder / fileName(style);
    if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
  }
  return askFontconfig(style);
}

FontLibrary::FontLibrary(std::optional<std::filesystem::path> assetRoot) {
  if (!SdlSystem::fonts()) return;
  for (auto style : {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic, FontStyle::BoldItalic}) {
    if (auto file = findFile(style, assetRoot)) files_[style] = *file;
  }
  // Keeps the rule font() depends on: if files_ holds anything, it holds Regular.
  if (!files_.count(FontStyle::Regular)) {
    if (!files_.empty()) {
      files_[FontStyle::Regular] = files_.begin()->second;
    } else {
      Log::error("No UI font found (install fonts-dejavu-core or set ZEVARINTE_FONT_DIR); text will not be drawn");
    }
  }
}

// Pointers handed out by font() are owned here and end with the library.
FontLibrary::~FontLibrary() {
  for (auto& [key, font] : open_) TTF_CloseFont(font);
}

TTF_Font* FontLibrary::font(int pixelSize, FontStyle style) {
  if (files_.empty()) return nullptr;
  if (!files_.count(style)) style = FontStyle::Regular;
  // Limited before the key is built, so sizes 0 and -5 share the entry for size 1.
  pixelSize = clampSize(pixelSize);
  auto key = std::make_pair(pixelSize, style);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  TTF_Font* opened = TTF_OpenFont(files_.at(style).string().c_str(), pixelSize);
  // A failure is not remembered: the next call tries again and logs again.
  if (!opened) {
    Log::error("Cannot open font " + files_.at(style).string() + ": " + TTF_GetError());
    return nullptr;
  }
  open_[key] = opened;
  return opened;
}

int FontLibrary::lineHeight(int pixelSize, FontStyle style) {
  TTF_Font* f = font(pixelSize, style);
  // Without a font the requested size stands in, so layout still gets a height.
  return f ? TTF_FontLineSkip(f) : pixelSize;
}

int FontLibrary::ascent(int pixelSize, FontStyle style) {
  TTF_Font* f = font(pixelSize, style);
  return f ? TTF_FontAscent(f) : pixelSize;
}

int FontLibrary::measure(std::string_view utf8, int pixelSize, FontStyle style) {
  TTF_Font* f = font(pixelSize, style);
  if (!f || utf8.empty()) return 0;
  int w = 0, h = 0;
  // The copy supplies the terminating zero that a string_view need not have.
  if (TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return 0;
  return w;
}

SDL_Surface* FontLibrary::render(std::string_view utf8, int pixelSize, FontStyle style, Color color) {
  TTF_Font* f = font(pixelSize, style);
  if (!f || utf8.empty()) return nullptr;
  // Adding 0.5 rounds to nearest: 0.5 gives 127.5, then 128, while 1.0 gives 255.5, cut to 255.
  auto c = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  SDL_Color sdlColor{c(color.r), c(color.g), c(color.b), c(color.a)};
  return TTF_RenderUTF8_Blended(f, std::string(utf8).c_str(), sdlColor);
}

}  // namespace zv
