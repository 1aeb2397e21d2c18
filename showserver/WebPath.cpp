/*
 * Checks a request target segment by segment and builds the relative path only from segments that
 * pass. The verdict starts as Malformed, so each early return without an assignment refuses the
 * target.
 */
#include "showserver/WebPath.h"

#include <vector>

namespace zv::showserver {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One segment, percent-decoded; nullopt for a bad escape or a byte no file name of ours holds.
std::optional<std::string> decodeSegment(std::string_view raw) {
  std::string name;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%') {
      // Both digits must lie inside the segment: "%2" is refused, while "%2e" gives 2 * 16 + 14 =
      // 46, a '.'.
      if (i + 2 >= raw.size()) return std::nullopt;
      int high = hexValue(raw[i + 1]), low = hexValue(raw[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    auto byte = static_cast<unsigned char>(c);
    // Tested after decoding, so an escaped separator or control byte is caught like a plain one.
    if (byte < 0x20 || byte == 0x7f || c == '/' || c == '\\') return std::nullopt;
    name.push_back(c);
  }
  return name;
}

}  // namespace

WebPath WebPath::parse(std::string_view target) {
  WebPath path;
  auto pathPart = target.substr(0, target.find('?'));
  if (pathPart.empty() || pathPart.front() != '/') return path;  // absolute-form, authority-form, "*"
  if (pathPart == "/") {
    path.verdict = Verdict::File;
    path.relative = "index.html";
    return path;
  }
  // A folder: never listed, and not told apart from a missing file.
  if (pathPart.back() == '/') {
    path.verdict = Verdict::Hidden;
    return path;
  }
  std::string relative;
  // The split comes before the decoding, so an escape cannot add a segment. For "/a/b" start goes
  // 1, 3, 5 and the loop ends past size 4. A doubled slash gives an empty name, which is refused.
  for (std::size_t start = 1; start <= pathPart.size();) {
    auto slash = std::min(pathPart.find('/', start), pathPart.size());
    auto name = decodeSegment(pathPart.substr(start, slash - start));
    start = slash + 1;
    if (!name || name->empty() || *name == "." || *name == "..") return path;
    if (name->front() == '.') {
      path.verdict = Verdict::Hidden;
      return path;
    }
    if (!relative.empty()) relative += '/';
    relative += *name;
  }
  path.verdict = Verdict::File;
  path.relative = std::move(relative);
  return path;
}

}  // namespace zv::showserver
