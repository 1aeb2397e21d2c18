/*
 * Gives a test its own temporary folder for as long as the object lives; the path joins a name,
 * the process id and a counter, so neither parallel processes nor several folders in one process
 * collide.
 */
#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace zv::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name) {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zv-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process that ended early may have left a folder behind under the same id.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace zv::test
