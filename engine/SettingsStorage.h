#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace zv {

// Where a Settings store keeps its text: a file on the desktop (SettingsFile.cpp), the page's
// localStorage in the browser build (SettingsBrowserStorage.cpp), under the same path as key.
struct SettingsStorage {
  // The saved text; nothing when none was saved yet.
  static std::optional<std::string> read(const std::filesystem::path& file);
  // Saves the text whole or not at all; false (with an error logged) when it cannot.
  static bool write(const std::filesystem::path& file, const std::string& text);
  // Keeps an unreadable text aside (as FILE.broken) so that nothing is lost silently.
  static void setAside(const std::filesystem::path& file);
};

}  // namespace zv
