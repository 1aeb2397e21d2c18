#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
  // A finite number of at least `minimum` (above it, when `minimumAllowed` is false).
  double number(double minimum, bool minimumAllowed = true);
  // A number from `minimum` to `maximum`.
  double numberIn(double minimum, double maximum);
  // A whole number from `minimum` to `maximum`, in decimal digits.
  long long whole(long long minimum, long long maximum);
  template <class T>
  T whole(T minimum, T maximum) {
    return static_cast<T>(whole(static_cast<long long>(minimum), static_cast<long long>(maximum)));
  }

  // The same checks for a part of a value ("--window width"), named as given.
  static double numberOf(const std::string& name, const std::string& text, double minimum, bool minimumAllowed = true);
  static long long wholeOf(const std::string& name, const std::string& text, long long minimum, long long maximum);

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
