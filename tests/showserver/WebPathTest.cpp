// Request targets to web folder paths: the first guard, before any file is looked at. (The file
// cache's real-path check is the second; the server tests meet both together.)
#include <gtest/gtest.h>

#include "showserver/WebPath.h"

namespace zv::showserver {
namespace {

using Verdict = WebPath::Verdict;

TEST(WebPath, PlainNamesPass_EverythingThatCouldClimbOrHideIsRefused) {
  struct Case {
    std::string target;
    Verdict verdict;
    std::string relative;
  };
  // The query is cut off first, so "/../" after a "?" does no harm. Names are judged after
  // decoding: "/%2e%2e/x" is refused just as "/../x" is, and an encoded slash is refused rather
  // than made a separator. Only whole segments of dots count, so "a..b.js" passes. Hidden covers a
  // segment with a leading dot at any depth, and a folder asked for with a trailing slash; "/"
  // alone becomes index.html.
  const Case cases[] = {
      {"/", Verdict::File, "index.html"},
      {"/?v=3", Verdict::File, "index.html"},
      {"/app.wasm", Verdict::File, "app.wasm"},
      {"/Textures/App/splash.png?x=/../y", Verdict::File, "Textures/App/splash.png"},
      {"/caff%C3%A8%20latte.png", Verdict::File, "caff\xC3\xA8 latte.png"},
      {"/a..b.js", Verdict::File, "a..b.js"},
      {"/..", Verdict::Malformed, ""},
      {"/../x", Verdict::Malformed, ""},
      {"/a/./b", Verdict::Malformed, ""},
      {"/%2e%2e/x", Verdict::Malformed, ""},
      {"/%2E./x", Verdict::Malformed, ""},
      {"/a%2fb", Verdict::Malformed, ""},
      {"/a%5cb", Verdict::Malformed, ""},
      {"/a\\b", Verdict::Malformed, ""},
      {"//etc/passwd", Verdict::Malformed, ""},
      {"/a//b", Verdict::Malformed, ""},
      {"/a%00.js", Verdict::Malformed, ""},
      {"/a%0a", Verdict::Malformed, ""},
      {"/%", Verdict::Malformed, ""},
      {"/%4", Verdict::Malformed, ""},
      {"/%g0", Verdict::Malformed, ""},
      {"http://host/index.html", Verdict::Malformed, ""},
      {"index.html", Verdict::Malformed, ""},
      {"*", Verdict::Malformed, ""},
      {"", Verdict::Malformed, ""},
      {"/.env", Verdict::Hidden, ""},
      {"/%2eenv", Verdict::Hidden, ""},
      {"/a/.git/config", Verdict::Hidden, ""},
      {"/pictures/", Verdict::Hidden, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto path = WebPath::parse(c.target);
    EXPECT_EQ(path.verdict, c.verdict);
    // A refused target leaves the path empty, so there is nothing a caller could open by mistake.
    EXPECT_EQ(path.relative, c.relative);
  }
}

}  // namespace
}  // namespace zv::showserver
