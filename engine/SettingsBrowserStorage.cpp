// Settings in the page's localStorage, which outlives the page: the tutorial shows once per phone.
#include <emscripten.h>

#include <cstdlib>

#include "engine/Log.h"
#include "engine/SettingsStorage.h"

namespace zv {
namespace {

// A malloc'ed copy of the stored text, or 0.
EM_JS(char*, zv_storage_get, (const char* key), {
  let text = null;
  try { text = window.localStorage.getItem(UTF8ToString(key)); } catch (e) { return 0; }
  if (text === null) return 0;
  const length = lengthBytesUTF8(text) + 1;
  const out = _malloc(length);
  stringToUTF8(text, out, length);
  return out;
});

// 1 once stored; 0 when the browser refuses (storage full, or off in a private window).
EM_JS(int, zv_storage_set, (const char* key, const char* text), {
  try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text)); return 1; } catch (e) { return 0; }
});

std::string keyOf(const std::filesystem::path& file) { return "zevarinte:" + file.string(); }

}  // namespace

std::optional<std::string> SettingsStorage::read(const std::filesystem::path& file) {
  char* text = zv_storage_get(keyOf(file).c_str());
  if (!text) return std::nullopt;
  std::string copy(text);
  std::free(text);
  return copy;
}

bool SettingsStorage::write(const std::filesystem::path& file, const std::string& text) {
  if (zv_storage_set(keyOf(file).c_str(), text.c_str())) return true;
  Log::error("Could not save settings to the browser's storage (" + keyOf(file) + ")");
  return false;
}

void SettingsStorage::setAside(const std::filesystem::path& file) {
  if (auto text = read(file)) zv_storage_set((keyOf(file) + ".broken").c_str(), text->c_str());
}

}  // namespace zv
