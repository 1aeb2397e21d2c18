#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zv::showserver {

// The files of one folder, read once and kept in memory while they stay the same on disk (size
// and modification time, checked on every lookup, so a rebuilt file is served new at once).
// Only regular files whose real path, every symbolic link resolved, lies inside the folder are
// found. Files beyond the capacity are read for each request instead. Any thread.
class FileCache {
 public:
  struct File {
    std::shared_ptr<const std::string> content;
    std::int64_t modifiedNs = 0;  // since the epoch
  };
  enum class Outcome { Found, Missing, Unreadable };
  struct Lookup {
    Outcome outcome = Outcome::Missing;
    File file;
  };

  // Throws std::runtime_error when root is no folder.
  FileCache(const std::filesystem::path& root, std::size_t capacityBytes);

  // relative is a path of plain names joined by '/' (WebPath makes them).
  Lookup get(const std::string& relative);
  const std::filesystem::path& root() const { return root_; }

 private:
  struct Entry {
    std::uintmax_t size = 0;
    File file;
  };
  Lookup read(const std::filesystem::path& real);
  void dropStale();

  std::filesystem::path root_;  // canonical
  std::string rootPrefix_;      // root_ and a '/'
  std::size_t capacityBytes_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;  // by real path
  std::size_t cachedBytes_ = 0;
};

}  // namespace zv::showserver
