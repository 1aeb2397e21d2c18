/*
 * Picks the data folder from the first environment variable that is set and not empty, falling
 * back to the temporary directory.
 */
#include "engine/Paths.h"

#include <cstdlib>
#include <system_error>

namespace zv {

std::filesystem::path userDataDir(std::string_view program) {
  std::filesystem::path base;
  if (const char* dir = std::getenv("ZEVARINTE_DATA_DIR"); dir && *dir) {
    base = dir;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = std::filesystem::path(xdg) / "zevarinte";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share" / "zevarinte";
  } else {
    base = std::filesystem::temp_directory_path() / "zevarinte";
  }
  auto dir = program.empty() ? base : base / program;
  std::error_code ec;
  // With an error code, a failed creation doesn't throw; the path is returned either way.
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace zv
