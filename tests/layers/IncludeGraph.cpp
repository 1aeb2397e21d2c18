#include "layers/IncludeGraph.h"

#include <fstream>
#include <regex>

namespace zv::test {
namespace {

namespace fs = std::filesystem;

// What each folder may use besides itself, as DESIGN.md draws the layers (arrows point down).
// tween animates UI elements, so it sits on ui; utils serves nobody and stands beside app and
// console, on what lies below them.
const std::map<std::string, std::set<std::string>>& allowedUses() {
  static const std::map<std::string, std::set<std::string>> table{
      {"engine", {}},
      {"platform", {"engine"}},
      {"ui", {"platform", "engine"}},
      {"tween", {"ui", "platform", "engine"}},
      {"shared", {"engine"}},
      {"server", {"shared", "platform", "engine"}},
      {"console", {"server", "shared", "ui", "tween", "platform", "engine"}},
      {"app", {"server", "shared", "ui", "tween", "platform", "engine"}},
      // The house screen wears the app's look and decides votes by the console's rule.
      {"house", {"app", "console", "server", "shared", "ui", "tween", "platform", "engine"}},
      {"utils", {"server", "shared", "ui", "tween", "platform", "engine"}},
      {"showserver", {"server", "shared"}},  // narrowed further below
  };
  return table;
}

// Folders whose files may include anything of ours.
const std::set<std::string> kAnything{"cmd", "tests", "bench"};

// The show server is a plain network server: of server/ it shares only the wire vocabulary, and
// nothing it reaches, however indirectly, may belong to the engine or anything built on it.
const std::set<std::string> kShowServerReach{"showserver", "shared"};
const std::string kShowServerProtocol = "server/Protocol.h";

std::string folderOf(const std::string& path) { return path.substr(0, path.find('/')); }

bool isSource(const fs::path& file) {
  const auto ext = file.extension();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

std::set<std::string> readIncludes(const fs::path& file, const std::set<std::string>& folders) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::set<std::string> found;
  std::ifstream in(file);
  std::string line;
  std::smatch match;
  while (std::getline(in, line)) {
    if (!std::regex_search(line, match, include)) continue;
    const std::string target = match[1];
    if (target.find('/') != std::string::npos && folders.count(folderOf(target))) found.insert(target);
  }
  return found;
}

// Every file the show server's file reaches through its includes, with the first file on the way.
void reach(const IncludeGraph& graph, const std::string& from, std::map<std::string, std::string>& seen,
           const std::string& via) {
  auto it = graph.includes.find(from);
  if (it == graph.includes.end()) return;
  for (const auto& target : it->second) {
    if (seen.count(target)) continue;
    const std::string first = via.empty() ? target : via;
    seen[target] = first;
    reach(graph, target, seen, first);
  }
}

// Every top folder but build trees and hidden ones (those without sources add nothing), and every
// folder of the layers, so an include of one counts even where it does not exist.
std::set<std::string> topFolders(const fs::path& root) {
  std::set<std::string> folders(kAnything);
  for (const auto& [folder, uses] : allowedUses()) folders.insert(folder);
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && !name.starts_with(".") && !name.starts_with("build")) folders.insert(name);
  }
  return folders;
}

}  // namespace

IncludeGraph IncludeGraph::read(const fs::path& root) {
  IncludeGraph graph;
  const auto folders = topFolders(root);
  for (const auto& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& file : fs::recursive_directory_iterator(root / folder)) {
      if (!file.is_regular_file() || !isSource(file.path())) continue;
      graph.includes[fs::relative(file.path(), root).generic_string()] = readIncludes(file.path(), folders);
    }
  }
  return graph;
}

std::vector<std::string> layerViolations(const IncludeGraph& graph) {
  std::vector<std::string> violations;
  for (const auto& [file, targets] : graph.includes) {
    const std::string folder = folderOf(file);
    if (kAnything.count(folder)) continue;
    auto rule = allowedUses().find(folder);
    if (rule == allowedUses().end()) {
      violations.push_back(file + ": folder " + folder + " has no place in the layers");
      continue;
    }
    for (const auto& target : targets) {
      const std::string used = folderOf(target);
      if (used == folder || rule->second.count(used)) continue;
      violations.push_back(file + " includes " + target + ": " + folder + " may not use " + used);
    }
    if (folder != "showserver") continue;
    std::map<std::string, std::string> reached;
    reach(graph, file, reached, "");
    for (const auto& [target, via] : reached) {
      if (target == kShowServerProtocol || kShowServerReach.count(folderOf(target))) continue;
      if (targets.count(target) && !rule->second.count(folderOf(target))) continue;  // told above
      violations.push_back(file + " reaches " + target + " (through " + via +
                           "): the show server shares only " + kShowServerProtocol + " and engine-free shared files");
    }
  }
  return violations;
}

}  // namespace zv::test
