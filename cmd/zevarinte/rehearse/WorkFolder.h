#pragma once
#include <filesystem>
#include <optional>

namespace zv::rehearse {

// The rehearsal's working folder: --keep DIR, kept at the end, or a fresh temporary one removed
// at the end. A kept folder must be new or empty: an earlier rehearsal's journal in it would be
// carried over into this show's counts, so such a folder is refused (std::invalid_argument).
class WorkFolder {
 public:
  explicit WorkFolder(const std::optional<std::filesystem::path>& keep);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool keep_;
};

}  // namespace zv::rehearse
