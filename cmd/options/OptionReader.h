#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/NumberText.h"  // header only: no blanks, "+" or trailing characters, any locale

namespace zv {

// A command line that cannot be used. Its message says why; the programs exit 2 with it and their
// usage.
class UsageError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The command-line reader of every program: flags as "--flag VALUE" or "--flag=VALUE", values
// read and checked with one wording. Each call that fails throws UsageError.
//   OptionReader in(args);
//   while (auto flag = in.next()) {
//     if (*flag == "--server") options.server = in.value();
//     else if (*flag == "--fps") options.fps = in.whole<int>(1, 240);
//     else in.unknown();
//   }
class OptionReader {
 public:
  explicit OptionReader(std::vector<std::string> args) : args_(std::move(args)) {}

  // The next flag, without its "=VALUE"; nullopt once every word is read. A flag given "=VALUE"
  // that was not read as one is refused here: "--play=1" is no "--play".
  std::optional<std::string> next();
  const std::string& flag() const { return flag_; }

  // The flag's value: after "=", else the next word ("FLAG needs a value" when there is none).
  std::string value();
  // A value the flag may go without: after "=", else the next word unless it is a flag.
  std::optional<std::string> optionalValue();
  // A finite number of at least `minimum` (above it, when `minimumAllowed` is false).
  double number(double minimum, bool minimumAllowed = true);
  // A number from `minimum` to `maximum`.
  double numberIn(double minimum, double maximum);
  // A whole number from `minimum` to `maximum`, in decimal digits.
  template <class T>
  T whole(T minimum, T maximum) {
    return wholeOf<T>(flag_, value(), minimum, maximum);
  }
  // The words after the flag, all of them (a program's "-- ARGS..."); the reader is then at the end.
  std::vector<std::string> rest();

  // The same checks for a part of a value ("--window width"), named as given.
  static double numberOf(const std::string& name, const std::string& text, double minimum, bool minimumAllowed = true);
  template <class T>
  static T wholeOf(const std::string& name, const std::string& text, T minimum, T maximum) {
    const auto number = wholeNumber<T>(text);
    if (!number || *number < minimum || *number > maximum) {
      refuse(name, "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum), text);
    }
    return *number;
  }

  [[noreturn]] void unknown() const;
  // A refusal of the flag's value, in the common wording: "FLAG needs WHAT, not "VALUE"".
  [[noreturn]] void refuse(const std::string& what, const std::string& text) const { refuse(flag_, what, text); }
  [[noreturn]] static void refuse(const std::string& name, const std::string& what, const std::string& text);

 private:
  std::vector<std::string> args_;
  std::size_t next_ = 0;
  std::string flag_;
  std::optional<std::string> inlineValue_;
};

}  // namespace zv
