/*
 * Turns a scanned text into a verdict and keeps no state. parseClueNumber reduces the text to a
 * number, and judgeClueCode takes it through tests in a fixed order: zero, range, already
 * collected, then the show's status; the first that applies decides. In Investigation1 with
 * nothing collected, " 12 " becomes new clue 12, while "20" gives kNotWanted.
 */
#include "app/screens/InvestigationScreenRules.h"

#include <algorithm>
#include <charconv>

namespace zv {
namespace {

constexpr std::int32_t kFirstUnusedClue = 45;
constexpr std::int32_t kFirstClueOfSecondInvestigation = 18;

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

ClueVerdict message(const char* text) { return {std::nullopt, text}; }

}  // namespace

std::optional<std::int32_t> parseClueNumber(std::string_view code) {
  std::string_view digits = trimmed(code);
  // from_chars takes a minus sign but no plus sign; a plus sign must be followed by a digit.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    // Without this check "+-5" would pass as -5, since from_chars accepts the minus left over.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  }
  std::int32_t number = 0;
  const char* end = digits.data() + digits.size();
  auto [at, error] = std::from_chars(digits.data(), end, number);
  // An empty text or 2147483648 sets the error; "12a" parses as 12 but stops before the end and is
  // refused as well.
  if (error != std::errc() || at != end) return std::nullopt;
  return number;
}

ClueVerdict judgeClueCode(std::string_view code, ServerStatus status, const std::vector<std::int32_t>& collected) {
  using namespace clue_messages;
  const auto number = parseClueNumber(code);
  if (!number) return message(kNotWanted);
  const std::int32_t n = *number;
  if (n == 0) return message(kZero);
  if (n < 0 || n >= kFirstUnusedClue) return message(kNotWanted);
  // Tested before the status, so a collected clue 5 is reported as collected during Investigation2
  // too, not as unwanted.
  if (std::find(collected.begin(), collected.end(), n) != collected.end()) return message(kAlreadyCollected);
  if (status == ServerStatus::Investigation1) {
    if (n >= kFirstClueOfSecondInvestigation) return message(kNotWanted);
    return {n, ""};
  }
  if (status == ServerStatus::Investigation2) {
    if (n < kFirstClueOfSecondInvestigation) return message(kNotWanted);
    return {n, ""};
  }
  return message(kNotNow);
}

}  // namespace zv
