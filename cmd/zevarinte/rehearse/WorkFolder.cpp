/*
 * Prepares the rehearsal's folder on construction, or throws, and removes it on destruction unless
 * it was asked for by name.
 */
#include "WorkFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace zv::rehearse {

namespace fs = std::filesystem;

WorkFolder::WorkFolder(const std::optional<fs::path>& keep) : keep_(keep.has_value()) {
  if (keep) {
    path_ = fs::absolute(*keep);
    std::error_code ec;
    // A path that exists but is a file is refused too, since only an empty directory passes.
    if (fs::exists(path_, ec) && !(fs::is_directory(path_, ec) && fs::is_empty(path_, ec))) {
      throw std::invalid_argument("--keep " + keep->string() +
                                  ": not a new or empty folder; an earlier rehearsal's journal there would be carried "
                                  "over into this one's counts (name a new folder, or empty this one)");
    }
    fs::create_directories(path_, ec);
    if (ec) throw std::runtime_error("--keep " + keep->string() + ": the folder cannot be made: " + ec.message());
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "zevarinte-rehearse-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for the rehearsal");
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  // A failed removal goes into ec instead of throwing out of the destructor.
  std::error_code ec;
  if (!keep_) fs::remove_all(path_, ec);
}

}  // namespace zv::rehearse
