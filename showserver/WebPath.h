#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zv::showserver {

// A request target turned into a path relative to the web folder, or refused. Only plain names
// go through: no dot segments (plain or percent-encoded), no encoded '/' or '\', no empty
// segments, no control bytes, no name that starts with '.', nothing but origin-form targets.
// The query is ignored; "/" is "index.html".
struct WebPath {
  enum class Verdict { File, Malformed, Hidden };

  Verdict verdict = Verdict::Malformed;
  std::string relative;  // only for File

  static WebPath parse(std::string_view target);
};

}  // namespace zv::showserver
