#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// A persistent key/value store (strings, integers, floats) kept in one JSON file. Every write is
// saved at once, through a temporary file, so a crash never leaves half a file.
class Settings {
 public:
  explicit Settings(std::filesystem::path file);
  // The store of a program in the user's data folder.
  static Settings forProgram(std::string_view program);

  bool has(std::string_view key) const;
  std::string getString(std::string_view key, std::string_view fallback = "") const;
  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;

  void setString(std::string_view key, std::string_view value);
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void remove(std::string_view key);

  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void save() const;
  std::optional<std::string> raw(std::string_view key) const;

  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace zv
