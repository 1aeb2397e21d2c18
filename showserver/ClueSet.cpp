/*
 * Turns a folder listing, a text file or a typed list into sorted clue ranges that can be searched
 * quickly. load picks the reader: folders go to fromFolder, files and plain text to parse, and
 * both end in the constructor, which sorts and merges the ranges and refuses an empty set.
 * contains, numbers and describe rely on that order and change nothing. Bad input surfaces as
 * std::invalid_argument.
 */
#include "showserver/ClueSet.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "showserver/WholeNumber.h"

namespace zv::showserver {
namespace {

using Range = std::pair<std::int32_t, std::int32_t>;

// token is the whole entry that text was cut from, so a bad half of a range is reported with the
// full range around it.
std::int32_t parseNumber(std::string_view text, std::string_view token) {
  auto value = wholeNumber<std::int32_t>(text);
  if (!value || *value < 0) throw std::invalid_argument("'" + std::string(token) + "' is not a clue number or a range A-B");
  return *value;
}

Range parseRange(std::string_view token) {
  auto dash = token.find('-');
  if (dash == std::string_view::npos) {
    auto number = parseNumber(token, token);
    return {number, number};
  }
  Range range{parseNumber(token.substr(0, dash), token), parseNumber(token.substr(dash + 1), token)};
  if (range.first > range.second) throw std::invalid_argument("range '" + std::string(token) + "' runs backwards");
  return range;
}

constexpr std::string_view kClueSuffix = ".json";

// "7.json" names clue 7; "07.json", "x.json" or "7.txt" name nothing.
std::optional<std::int32_t> clueFileNumber(const std::string& name) {
  // The first character must be 1 to 9, which rules out signs, leading zeros and "0.json";
  // wholeNumber then judges the rest of the stem.
  if (!name.ends_with(kClueSuffix) || name.size() == kClueSuffix.size() || name.front() < '1' || name.front() > '9') {
    return std::nullopt;
  }
  return wholeNumber<std::int32_t>(std::string_view(name.data(), name.size() - kClueSuffix.size()));
}

// "-5.json" or "+5.json" looks like a clue file but names no clue: refused rather than skipped.
bool signedClueName(const std::string& name) {
  return name.size() > kClueSuffix.size() + 1 && (name.front() == '-' || name.front() == '+') && name.ends_with(kClueSuffix) &&
         wholeNumber<std::int32_t>(std::string_view(name.data() + 1, name.size() - 1 - kClueSuffix.size()));
}

// Numbers and ranges are digits, '-', ',' and blanks; anything else was meant as a folder or file.
bool looksLikeAPath(std::string_view source) {
  return source.find_first_not_of("0123456789-, \t\r\n") != std::string_view::npos;
}

}  // namespace

ClueSet::ClueSet(std::vector<Range> ranges) {
  // Once sorted by first number, a range can touch or overlap only the last one kept, so one pass
  // merges them.
  std::sort(ranges.begin(), ranges.end());
  for (const auto& range : ranges) {
    // Ranges that merely touch are joined too: for 1-17 and 18-44, 18 <= 17 + 1 gives 1-44. The
    // sum is 64-bit because a range may end at the largest int32.
    if (!ranges_.empty() && static_cast<std::int64_t>(range.first) <= static_cast<std::int64_t>(ranges_.back().second) + 1) {
      // max matters when the new range lies inside the last: 1-10 followed by 3-5 must stay 1-10.
      ranges_.back().second = std::max(ranges_.back().second, range.second);
    } else {
      ranges_.push_back(range);
    }
  }
  for (const auto& [first, last] : ranges_) size_ += static_cast<std::size_t>(last - first) + 1;
  if (ranges_.empty()) throw std::invalid_argument("no clue numbers");
}

ClueSet ClueSet::parse(std::string_view text) {
  std::vector<Range> ranges;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find_first_of(", \t\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    // Neighbouring separators, as in "7, 9", leave an empty token, which is skipped.
    if (end > start) ranges.push_back(parseRange(text.substr(start, end - start)));
    start = end + 1;
  }
  return ClueSet(std::move(ranges));
}

ClueSet ClueSet::fromFolder(const std::filesystem::path& folder) {
  std::vector<Range> ranges;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (signedClueName(name)) {
      throw std::invalid_argument("clue folder " + folder.string() + ": " + name +
                                  " names no clue (clue files are N.json, N from 1, no sign or leading zero)");
    }
    if (auto number = clueFileNumber(name)) ranges.push_back({*number, *number});
  }
  // A listing that fails midway ends the loop as well, so the error is checked before the ranges
  // are used; otherwise part of a folder could pass for the whole show.
  if (error) throw std::invalid_argument("cannot read clue folder " + folder.string() + ": " + error.message());
  if (ranges.empty()) throw std::invalid_argument("clue folder " + folder.string() + " holds no N.json clue files");
  return ClueSet(std::move(ranges));
}

ClueSet ClueSet::load(const std::string& source) {
  std::error_code error;
  // What exists on disk wins: a file named "7" is read as a file, not taken as clue 7.
  if (std::filesystem::is_directory(source, error)) return fromFolder(source);
  if (!std::filesystem::is_regular_file(source, error)) {
    if (looksLikeAPath(source)) {
      throw std::invalid_argument("no clue folder or file " + source + " (nor numbers and ranges such as 1-17,18-44)");
    }
    return parse(source);
  }
  std::ifstream file(source);
  std::stringstream text;
  text << file.rdbuf();
  // Tests file, not text: copying an empty file sets the fail bit on text alone, and parse then
  // reports that there are no clue numbers.
  if (!file) throw std::invalid_argument("cannot read clue file " + source);
  try {
    return parse(text.str());
  } catch (const std::invalid_argument& problem) {
    throw std::invalid_argument(source + ": " + problem.what());
  }
}

bool ClueSet::contains(std::int32_t number) const {
  // Finds the first range starting above number; the one before it is the sole candidate. With
  // 1-17 and 20-44, 18 lands on 1-17 and fails against 17. If there is none before, number is
  // below the whole set.
  auto after = std::upper_bound(ranges_.begin(), ranges_.end(), number,
                                [](std::int32_t value, const Range& range) { return value < range.first; });
  return after != ranges_.begin() && number <= std::prev(after)->second;
}

std::vector<std::int32_t> ClueSet::numbers(std::size_t limit) const {
  std::vector<std::int32_t> result;
  for (const auto& [first, last] : ranges_) {
    // The counter is 64-bit so that it can step past a range ending at the largest int32; a 32-bit
    // one would overflow there.
    for (std::int64_t number = first; number <= last && result.size() < limit; ++number) {
      result.push_back(static_cast<std::int32_t>(number));
    }
  }
  return result;
}

std::string ClueSet::describe() const {
  std::string text = std::to_string(size_) + (size_ == 1 ? " clue: " : " clues: ");
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    if (i > 0) text += ',';
    const auto& [first, last] = ranges_[i];
    text += std::to_string(first);
    if (last != first) text += "-" + std::to_string(last);
  }
  return text;
}

}  // namespace zv::showserver
