#include "showserver/FileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zv::showserver {

namespace fs = std::filesystem;

namespace {

std::int64_t modifiedNs(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Closes the descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileCache::FileCache(const fs::path& root, std::size_t capacityBytes) : capacityBytes_(capacityBytes) {
  std::error_code error;
  root_ = fs::canonical(root, error);
  if (error || !fs::is_directory(root_, error)) {
    throw std::runtime_error("web folder " + root.string() + ": " + (error ? error.message() : "not a folder"));
  }
  rootPrefix_ = root_.string();
  if (!rootPrefix_.ends_with('/')) rootPrefix_ += '/';
}

FileCache::Lookup FileCache::get(const std::string& relative) {
  std::error_code error;
  auto real = fs::canonical(root_ / relative, error);
  if (error) return {error == std::errc::permission_denied ? Outcome::Unreadable : Outcome::Missing, {}};
  // A link that leads out of the folder is as absent as a file that is not there.
  if (!real.string().starts_with(rootPrefix_)) return {};
  struct stat info {};
  if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(real.string());
    if (found != entries_.end() && found->second.size == static_cast<std::uintmax_t>(info.st_size) &&
        found->second.file.modifiedNs == modifiedNs(info)) {
      return {Outcome::Found, found->second.file};
    }
  }
  return read(real);
}

FileCache::Lookup FileCache::read(const fs::path& real) {
  Descriptor file{::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (file.fd < 0) return {errno == EACCES ? Outcome::Unreadable : Outcome::Missing, {}};
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  auto content = std::make_shared<std::string>();
  content->resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < content->size()) {
    ssize_t got = ::read(file.fd, content->data() + done, content->size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Shrunk while being read: serve what was there; the next lookup sees the new size and reads again.
  content->resize(done);
  File result{std::move(content), modifiedNs(info)};
  std::lock_guard lock(mutex_);
  auto key = real.string();
  if (auto old = entries_.find(key); old != entries_.end()) {
    cachedBytes_ -= old->second.file.content->size();
    entries_.erase(old);
  }
  if (cachedBytes_ + result.content->size() > capacityBytes_) dropStale();
  if (cachedBytes_ + result.content->size() <= capacityBytes_) {
    entries_[key] = {static_cast<std::uintmax_t>(info.st_size), result};
    cachedBytes_ += result.content->size();
  }
  return {Outcome::Found, result};
}

// Files that were removed or changed since they were read (a build with hashed names leaves the
// old names behind) give their room back. Under the lock; only when the cache is full.
void FileCache::dropStale() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    struct stat info {};
    bool current = ::stat(it->first.c_str(), &info) == 0 &&
                   static_cast<std::uintmax_t>(info.st_size) == it->second.size &&
                   modifiedNs(info) == it->second.file.modifiedNs;
    if (current) {
      ++it;
      continue;
    }
    cachedBytes_ -= it->second.file.content->size();
    it = entries_.erase(it);
  }
}

}  // namespace zv::showserver
