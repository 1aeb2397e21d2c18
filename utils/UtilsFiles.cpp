// Digest and whole-file helpers of Utils, under the image cache.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <openssl/evp.h>

#include "engine/Log.h"
#include "utils/Utils.h"

namespace zv {

namespace fs = std::filesystem;

// Hashes text to lowercase hex and moves whole files between disk and memory. ReadAllBytes answers
// a missing file with nullopt but throws when an existing one cannot be opened, so callers can
// treat absence as normal. WriteAllBytes makes the folder, clears the old entry and hands over to
// writeNewFile, which insists on creating the file itself. Failed opens and writes end in
// fileError, which turns the current errno into an exception.
std::string Utils::separator = "/";

namespace {

[[noreturn]] void fileError(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// Creates the file, failing if it appeared meanwhile, and holds it exclusively while writing.
void writeNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fileError("Cannot create", path);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    fileError("Cannot lock", path);
  }
  std::size_t written = 0;
  // write may take only part of the buffer: of 10 bytes, 4 may go first and the loop asks for the
  // other 6. Empty input skips the loop and leaves an empty file.
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close can change errno, so the code of the failed write is kept and put back for
      // fileError.
      int error = errno;
      ::close(fd);
      errno = error;
      fileError("Cannot write", path);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) fileError("Cannot close", path);
}

}  // namespace

std::string Utils::md5(std::string_view input) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("md5: the digest could not be computed");
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3F becomes "3f", and the 16 bytes of MD5 give 32 characters.
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 0x0F];
  }
  return text;
}

std::optional<Utils::Bytes> Utils::ReadAllBytes(const std::string& filePath) {
  std::error_code ec;
  if (!fs::is_regular_file(filePath, ec)) return std::nullopt;
  std::ifstream file(filePath, std::ios::binary);
  if (!file) fileError("Cannot open", filePath);
  auto size = fs::file_size(filePath, ec);
  if (ec) return std::nullopt;
  if (size > static_cast<std::uintmax_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("ReadAllBytes: " + filePath + " is larger than 2 GiB");
  }
  Bytes bytes(static_cast<std::size_t>(size));
  // A short read leaves the rest as zeros.
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    file.read(reinterpret_cast<char*>(bytes.data() + filled), static_cast<std::streamsize>(bytes.size() - filled));
    auto got = file.gcount();
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

void Utils::WriteAllBytes(const std::string& filePath, const std::optional<Bytes>& b) {
  if (!b) {
    Log::warning("WriteAllBytes: can't save file " + filePath + ", byte[] is empty");
    return;
  }
  auto cut = filePath.rfind(separator);
  if (cut != std::string::npos && cut > 0) {
    std::string folder = filePath.substr(0, cut);
    if (!fs::is_directory(folder)) fs::create_directories(folder);
  }
  // symlink_status looks at the link itself, so even a dangling link is removed here; left in
  // place, it would make the O_EXCL open fail.
  if (fs::exists(fs::symlink_status(filePath))) fs::remove(filePath);
  writeNewFile(filePath, *b);
}

}  // namespace zv
