#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/SettingsStorage.h"

namespace zv {

std::optional<std::string> SettingsStorage::read(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Through a temporary file, so a crash never leaves half a file.
bool SettingsStorage::write(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  auto temp = file;
  temp += ".tmp";
  {
    // Closed and checked before the rename: a write that fails only when flushed (a full disk)
    // must not replace the saved file with a truncated one.
    std::ofstream out(temp, std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      Log::error("Could not write settings to " + temp.string());
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    Log::error("Could not save settings to " + file.string() + ": " + ec.message());
    return false;
  }
  return true;
}

void SettingsStorage::setAside(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::rename(file, file.string() + ".broken", ec);
}

}  // namespace zv
