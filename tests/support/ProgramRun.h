#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

// What a program printed while a test ran it: its log lines (a time stamp may come first) and
// its standard error.
struct ProgramRun {
  std::vector<std::string> lines;
  std::string errors;
  std::optional<int> exitCode;  // nullopt when it did not end in time

  // Index of the first line from `from` on that ends with text, or lines.size().
  std::size_t find(const std::string& text, std::size_t from = 0) const;
  // Index of the first line from `from` on that contains text, or lines.size().
  std::size_t findContaining(const std::string& text, std::size_t from = 0) const;
  bool has(const std::string& text) const { return find(text) < lines.size(); }
  bool contains(const std::string& text) const { return findContaining(text) < lines.size(); }
  // The indexes of every line that ends with text.
  std::vector<std::size_t> findAll(const std::string& text) const;
  std::size_t count(const std::string& text) const { return findAll(text).size(); }
  std::size_t countContaining(const std::string& text) const;
  // The lines, one a line, then standard error: for failure messages.
  std::string all() const;
};

// Runs program to its end, its standard error into errorsFile. onLine sees each line as it comes;
// true ends the run there with SIGTERM, so a test waiting for something real-time need not guess
// how long it takes. A program silent for lineTimeout is waited for as ended.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& errorsFile,
                      const std::function<bool(const std::string&)>& onLine = {},
                      std::chrono::milliseconds lineTimeout = std::chrono::seconds(30));

// Programs started from here on draw offscreen and play into no audio device.
void useHeadlessSdl();

}  // namespace zv::test
