#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/Color.h"
#include "engine/FontStyle.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace zv {

// The UI's typeface (DejaVu Sans) at any pixel size and style. Looks, in order, at
// $ZEVARINTE_FONT_DIR, the asset folder's Fonts/, the Debian fonts-dejavu-core folder, and
// fontconfig's fc-match. When nothing is found it logs one clear error and text is not drawn.
class FontLibrary {
 public:
  explicit FontLibrary(std::optional<std::filesystem::path> assetRoot = std::nullopt);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  bool available() const { return !files_.empty(); }
  // Null when no font is available; a missing style falls back to regular.
  TTF_Font* font(int pixelSize, FontStyle style = FontStyle::Regular);

  int lineHeight(int pixelSize, FontStyle style = FontStyle::Regular);
  int ascent(int pixelSize, FontStyle style = FontStyle::Regular);
  int measure(std::string_view utf8, int pixelSize, FontStyle style = FontStyle::Regular);
  // Anti-aliased text in the colour; the caller frees the surface. Null for empty text.
  SDL_Surface* render(std::string_view utf8, int pixelSize, FontStyle style, Color color);

  static std::optional<std::filesystem::path> findFile(FontStyle style,
                                                       const std::optional<std::filesystem::path>& assetRoot);

 private:
  std::map<FontStyle, std::filesystem::path> files_;
  std::map<std::pair<int, FontStyle>, TTF_Font*> open_;
};

}  // namespace zv
