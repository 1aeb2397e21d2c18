#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::showserver {

// The clue numbers of the show: the only numbers "add_to_set" accepts, so that made-up numbers
// from the audience can neither fill the collected set nor make the console play a jingle.
class ClueSet {
 public:
  // The authored clues: the numbers N of the files N.json in a folder (assets/Clues).
  static ClueSet fromFolder(const std::filesystem::path& folder);
  // Numbers and ranges separated by commas or blanks: "1-17,18-44", "7 9 12".
  static ClueSet parse(std::string_view text);
  // A folder of clue files, a file holding numbers and ranges, or numbers and ranges themselves.
  static ClueSet load(const std::string& source);
  // All three throw std::invalid_argument saying what is wrong; a set is never empty.

  bool contains(std::int32_t number) const;
  std::size_t size() const { return size_; }
  // The numbers in ascending order, at most `limit` of them.
  std::vector<std::int32_t> numbers(std::size_t limit) const;
  std::string describe() const;  // "44 clues: 1-44"

 private:
  explicit ClueSet(std::vector<std::pair<std::int32_t, std::int32_t>> ranges);

  std::vector<std::pair<std::int32_t, std::int32_t>> ranges_;  // sorted, disjoint, not touching
  std::size_t size_ = 0;
};

}  // namespace zv::showserver
