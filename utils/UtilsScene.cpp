// Colour, scene and asset helpers of Utils.
#include <SDL.h>
#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include "engine/AssetStore.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/Texture.h"
#include "utils/AssetUnloadOperation.h"
#include "utils/NumberText.h"
#include "utils/Utf16.h"
#include "utils/Utils.h"

namespace zv {

// Converts colours, changes and clears object trees, copies a render target into a texture, and
// unloads assets with a log of what happens. UnloadUnusedAssets starts two routines that share one
// operation: one does the unloading, the other logs its progress until it is done. The UnloadAsset
// overloads deal with a single item: an asset is taken out of the world's store, null is only
// logged and a scene object is refused. Colour channels are floats where 1 is full, so this start
// value is opaque white.
Color Utils::fullColor{1.0f, 1.0f, 1.0f, 1.0f};

namespace {

constexpr float kUnloadReportSeconds = 0.25f;

// The shortest text that reads back as the same float, with the current culture's decimal sign.
std::string cultureFloatText(float value) {
  char digits[64];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  UErrorCode status = U_ZERO_ERROR;
  // The digits go in as decimal text, since widening the float to double would show its rounding:
  // 0.1f would come out as 0.10000000149 and more.
  auto text = icu::number::NumberFormatter::withLocale(icu::Locale::getDefault())
                  .precision(icu::number::Precision::unlimited())
                  .grouping(UNUM_GROUPING_OFF)
                  .formatDecimal(icu::StringPiece(digits, static_cast<int32_t>(end - digits)), status)
                  .toString(status);
  if (U_FAILURE(status)) return std::string(digits, end);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string typeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, so free has to release it; if it fails, the mangled
  // name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : type.name();
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back.
std::string lastSegment(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void logNull() { Log::info("UnloadAssets: l'oggetto \xc3\xa8 null!"); }

std::string hexPair(std::uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

}  // namespace

// Reads 0xRRGGBB: 0xFF8000 gives 1, 128/255 (about 0.5) and 0. The top eight bits are ignored, as
// alpha comes from the argument.
Color Utils::HexToColor(std::int32_t pColor, float alpha) {
  auto bits = static_cast<std::uint32_t>(pColor);
  return Color{static_cast<float>((bits >> 16) & 0xFF) / 255.0f, static_cast<float>((bits >> 8) & 0xFF) / 255.0f,
               static_cast<float>(bits & 0xFF) / 255.0f, alpha};
}

Color Utils::HexToColor(std::string_view s) { return HexToColor(parseHex32Text(toUtf16(s), false), 1.0f); }

std::string Utils::ColorToHex(Color32 color) { return hexPair(color.r) + hexPair(color.g) + hexPair(color.b); }

// An alpha of -1 keeps the colour's own; other values replace it undivided. Nothing is clamped
// here, so a factor between 0 and 1 brightens.
Color Utils::darkenColor(Color c, float factor, float alpha) {
  return Color{c.r / factor, c.g / factor, c.b / factor, alpha == -1.0f ? c.a : alpha};
}

Color Utils::brightenColor(Color c, float factor, float alpha) {
  return Color{c.r * factor, c.g * factor, c.b * factor, alpha == -1.0f ? c.a : alpha};
}

void Utils::SetLayerRecursively(Object& go, std::string_view layer) {
  int number = Layers::nameToLayer(layer);
  if (number < 0) throw std::invalid_argument("SetLayerRecursively: no layer is named '" + std::string(layer) + "'");
  SetLayerRecursively(go, number);
}

// Sets the object first and then its whole subtree. The range test comes before any change, so a
// bad number leaves the tree untouched.
void Utils::SetLayerRecursively(Object& go, std::int32_t layerNumber) {
  if (layerNumber < 0 || layerNumber >= Layers::kCount) {
    throw std::out_of_range("SetLayerRecursively: layer " + std::to_string(layerNumber) + " is not in 0..31");
  }
  go.setLayer(layerNumber);
  for (Object* child : go.children()) SetLayerRecursively(*child, layerNumber);
}

void Utils::DestroyImmediateAllChildren(Object& parent) {
  // Runs from the last child down because setParent takes the child out of the list; going up, the
  // rest would move down and children would be skipped.
  for (std::size_t i = parent.childCount(); i > 0; --i) {
    Object* child = parent.child(i - 1);
    child->setParent(nullptr);
    child->world().destroy(*child);
  }
}

std::shared_ptr<Texture> Utils::renderTextureTo2D(Compression /*compress*/, const SdlCanvas& from,
                                                  TextureFormat format2D, bool /*mipmap*/, bool /*linear*/) {
  // SDL draws textures as plain RGBA: without mip levels, colour-space tags or block compression,
  // so those requests change nothing in the copy.
  auto shot = from.capture();
  if (!shot) throw std::runtime_error("renderTextureTo2D: the render target cannot be read");
  auto texture = Texture::fromPixels(from.width(), from.height());
  if (!texture) throw std::runtime_error("renderTextureTo2D: the render target has no pixels");
  SDL_Surface* target = texture->surface();
  SDL_Surface* source = shot->surface();
  int rows = std::min(target->h, source->h);
  auto rowBytes = static_cast<std::size_t>(std::min(target->w, source->w)) * 4;
  for (int y = 0; y < rows; ++y) {
    // Each surface has its own pitch, which may include padding after the pixels, so rows are
    // copied one at a time from their own starts.
    auto* out = static_cast<std::uint8_t*>(target->pixels) + y * target->pitch;
    std::memcpy(out, static_cast<const std::uint8_t*>(source->pixels) + y * source->pitch, rowBytes);
    // RGB24 has no alpha, yet a pixel still takes four bytes here: for two pixels, bytes 3 and 7
    // are set to 255, which is opaque.
    if (format2D == TextureFormat::RGB24) {
      for (std::size_t x = 3; x < rowBytes; x += 4) out[x] = 255;
    }
  }
  texture->markChanged();
  return texture;
}

void Utils::UnloadUnusedAssets() {
  Log::info("UnloadUnusedAssets Start");
  auto operation = std::make_shared<AssetUnloadOperation>(utilsWorld().assets());
  StartCoroutine(AssetUnloadOperation::run(operation));
  CallIntervalCoroutine(
      [operation](std::int32_t number) {
        // Stopping only clears the interval's flag; its routine ends when it next wakes, before
        // calling this again, so the last line is logged once.
        if (operation->isDone()) {
          StopIntervalCoroutine(number);
          Log::info("UnloadUnusedAssets Done!");
        } else {
          Log::info("UnloadUnusedAssets " + cultureFloatText(operation->progress() * 100.0f) + "%");
        }
      },
      kUnloadReportSeconds);
}

void Utils::UnloadAsset(std::nullptr_t) { logNull(); }

void Utils::UnloadAsset(const std::shared_ptr<Asset>& obj) {
  if (!obj) return logNull();
  std::string name = lastSegment(obj->assetPath());
  Log::info("UnloadAssets " + name + " " + name + " (" + typeName(typeid(*obj)) + ")");
  AssetStore& store = utilsWorld().assets();
  // Only the store's own copy is unloaded: another asset under the same path is not this one.
  if (!obj->assetPath().empty() && store.get<Asset>(obj->assetPath()) == obj) store.unload(obj->assetPath());
}

void Utils::UnloadAsset(Ref<Object> obj) {
  if (!obj) return logNull();
  Log::info("UnloadAssets " + obj->name() + " " + obj->name() + " (zv::Object)");
  throw std::invalid_argument("UnloadAsset: '" + obj->name() +
                              "' is a scene object, not an asset; World::destroy removes it");
}

}  // namespace zv
