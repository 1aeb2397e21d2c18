#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace zv {

// Text from outside (a push message, a scanned code, an answer) as it goes into one log line: line
// breaks and other control characters are escaped, so the text cannot break or forge the lines a
// run is followed by. A backslash is escaped too, so that the escapes read back unambiguously;
// inside quotes, quotes are escaped as well.
inline std::string logText(std::string_view text, bool quoted = false, bool escapeBackslash = true) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((escapeBackslash && c == '\\') || (quoted && c == '"')) {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out;
}

// A whole log message kept to one line: its control characters escaped, nothing else touched (the
// parts from outside were escaped with logText already, or need not be).
inline std::string oneLogLine(std::string_view message) { return logText(message, false, false); }

}  // namespace zv
