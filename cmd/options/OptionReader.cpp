/*
 * Walks the command-line words once from front to back, with next_ at the first unread word.
 * next() takes a flag and sets aside any text after its "=", and value() hands out that text or
 * else the following word. The number readers take their text from value() and then check it, so a
 * flag must be read before its value. Failed checks throw UsageError.
 */
#include "cmd/options/OptionReader.h"

#include <cmath>

namespace zv {
namespace {

// "2", "0.5": a bound as a person writes it.
std::string boundText(double value) {
  // Below 1e15 the cast to long long cannot overflow.
  if (value == std::floor(value) && std::abs(value) < 1e15) return std::to_string(static_cast<long long>(value));
  // to_string writes six decimals, so 0.5 comes as "0.500000" and is cut back to "0.5".
  std::string text = std::to_string(value);
  while (text.back() == '0') text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> OptionReader::next() {
  if (inlineValue_) throw UsageError(flag_ + " takes no value, not \"" + *inlineValue_ + "\"");
  if (next_ >= args_.size()) return std::nullopt;
  flag_ = args_[next_++];
  // Only the first "=" splits: "--a=b=c" gives the flag "--a" and the value "b=c". A word without
  // leading dashes stays whole.
  if (auto equals = flag_.find('='); flag_.starts_with("--") && equals != std::string::npos) {
    inlineValue_ = flag_.substr(equals + 1);
    flag_.resize(equals);
  }
  return flag_;
}

std::vector<std::string> OptionReader::rest() {
  std::vector<std::string> words(args_.begin() + static_cast<std::ptrdiff_t>(next_), args_.end());
  next_ = args_.size();
  return words;
}

std::string OptionReader::value() {
  if (inlineValue_) {
    std::string text = std::move(*inlineValue_);
    // Marks the value as taken; otherwise the following next() would refuse the flag.
    inlineValue_.reset();
    return text;
  }
  if (next_ >= args_.size()) throw UsageError(flag_ + " needs a value");
  return args_[next_++];
}

std::optional<std::string> OptionReader::optionalValue() {
  // Only two dashes mark a flag here, so "-5" is taken as a value.
  if (inlineValue_ || (next_ < args_.size() && !args_[next_].starts_with("--"))) return value();
  return std::nullopt;
}

double OptionReader::number(double minimum, bool minimumAllowed) { return numberOf(flag_, value(), minimum, minimumAllowed); }

double OptionReader::numberIn(double minimum, double maximum) {
  const std::string text = value();
  const auto number = wholeNumber<double>(text);
  if (!number || !std::isfinite(*number) || *number < minimum || *number > maximum) {
    refuse("a number from " + boundText(minimum) + " to " + boundText(maximum), text);
  }
  return *number;
}


double OptionReader::numberOf(const std::string& name, const std::string& text, double minimum, bool minimumAllowed) {
  const auto number = wholeNumber<double>(text);
  if (!number || !std::isfinite(*number) || !(minimumAllowed ? *number >= minimum : *number > minimum)) {
    refuse(name, std::string("a number ") + (minimumAllowed ? "of at least " : "above ") + boundText(minimum), text);
  }
  return *number;
}

void OptionReader::unknown() const { throw UsageError("unknown argument \"" + flag_ + "\""); }

void OptionReader::refuse(const std::string& name, const std::string& what, const std::string& text) {
  throw UsageError(name + " needs " + what + ", not \"" + text + "\"");
}

}  // namespace zv
