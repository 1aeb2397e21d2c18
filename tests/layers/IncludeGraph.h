#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zv::test {

// Who includes what among the repository's own files: "engine/World.h" -> {"engine/Clock.h", ...}.
// Only quoted includes that name a path from the repository root count; the rest (system headers,
// a test's own neighbours) are left out.
struct IncludeGraph {
  std::map<std::string, std::set<std::string>> includes;

  static IncludeGraph read(const std::filesystem::path& root);
};

// The layer rules: what each top folder may include, by folder. Returns one line per broken rule.
std::vector<std::string> layerViolations(const IncludeGraph& graph);

}  // namespace zv::test
