#pragma once
#include <string_view>

namespace zv::showserver {

// The server's log: one timestamped line per event on standard error (standard output carries
// only the "listening on" line). Per-request lines only when verbose.
class ServerLog {
 public:
  static void info(std::string_view message);
  static void warning(std::string_view message);
  static void error(std::string_view message);
  static void request(std::string_view message);  // only when verbose

  static void setVerbose(bool verbose);
  static bool verbose();
  // Tests keep their output clean.
  static void setQuiet(bool quiet);
};

}  // namespace zv::showserver
