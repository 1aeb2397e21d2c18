/*
 * Keeps loaded assets and registered templates in two maps by path and turns asset paths into
 * files under the root. An asset enters through enable and leaves through unload or the
 * destructor, which call OnEnable and OnDisable. The map holds one shared reference to each asset,
 * and unloadUnused judges by that which ones nobody else holds.
 */
#include "engine/AssetStore.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Log.h"

#ifndef ZEVARINTE_ASSET_DIR
#define ZEVARINTE_ASSET_DIR "assets"
#endif

namespace zv {

AssetStore::AssetStore(std::filesystem::path root) : root_(std::move(root)) {}

AssetStore::~AssetStore() {
  // The loop runs over a local map, so a hook that calls back into the store cannot disturb the
  // iteration.
  auto assets = std::move(assets_);
  for (auto& [path, asset] : assets) asset->OnDisable();
}

std::filesystem::path AssetStore::defaultRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("ZEVARINTE_ASSET_DIR"); dir && *dir) return dir;
  return ZEVARINTE_ASSET_DIR;
}

bool AssetStore::isSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  if (path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // The bound includes size() so that a trailing slash is caught: "a/" leaves an empty last
  // segment at start 2 and is refused.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> AssetStore::resolve(std::string_view path,
                                                         std::initializer_list<std::string_view> extensions) const {
  if (!isSafePath(path)) {
    Log::warning("Asset path refused: " + std::string(path));
    return std::nullopt;
  }
  std::error_code ec;
  auto base = std::filesystem::weakly_canonical(root_, ec);
  if (ec) return std::nullopt;
  for (auto extension : extensions) {
    auto candidate = root_ / (std::string(path) + std::string(extension));
    if (!std::filesystem::is_regular_file(candidate, ec)) continue;
    // Symbolic links could still point outside the root.
    auto real = std::filesystem::weakly_canonical(candidate, ec);
    if (ec) continue;
    // Compares whole path components, not characters, so a root of /data/assets does not take in
    // /data/assets2. The file lies inside only if every component of the root was matched.
    auto [rootEnd, _] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    if (rootEnd != base.end()) {
      Log::warning("Asset outside the asset root refused: " + std::string(path));
      continue;
    }
    return real;
  }
  return std::nullopt;
}

std::shared_ptr<Asset> AssetStore::find(std::string_view path) const {
  auto it = assets_.find(path);
  return it == assets_.end() ? nullptr : it->second;
}

// The path and the map entry are set before the hook runs, so OnEnable can already read
// assetPath() and find the asset in the store. load and add come here only after finding nothing
// under the path.
void AssetStore::enable(const std::string& path, std::shared_ptr<Asset> asset) {
  asset->assetPath_ = path;
  assets_[path] = asset;
  asset->OnEnable();
}

bool AssetStore::isLoaded(std::string_view path) const { return assets_.find(path) != assets_.end(); }

bool AssetStore::isUnused(std::string_view path) const {
  auto it = assets_.find(path);
  // The one reference is the map's own; weak pointers do not count as holders.
  return it != assets_.end() && it->second.use_count() == 1;
}

std::vector<std::string> AssetStore::loadedPaths() const {
  std::vector<std::string> paths;
  for (auto& [path, asset] : assets_) paths.push_back(path);
  return paths;
}

void AssetStore::unload(std::string_view path) {
  auto it = assets_.find(path);
  if (it == assets_.end()) return;
  // This copy keeps the asset alive past the erase until its hook has run, and the hook already
  // sees the path as not loaded.
  auto asset = it->second;
  assets_.erase(it);
  asset->OnDisable();
}

std::size_t AssetStore::unloadUnused() {
  // Collected first because unload erases from the map being walked. An asset held only by another
  // one in this list still counts as used and stays for a later call.
  std::vector<std::string> unused;
  for (auto& [path, asset] : assets_) {
    if (isUnused(path)) unused.push_back(path);
  }
  for (auto& path : unused) unload(path);
  return unused.size();
}

void AssetStore::registerTemplate(std::string path, Template source) {
  templates_[std::move(path)] = std::move(source);
}

void AssetStore::registerTemplate(std::string path, std::function<void(Object&)> build) {
  auto slash = path.rfind('/');
  // The last segment becomes the template's name, "Clues/7" giving "7"; it is copied out before
  // path is moved away.
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  registerTemplate(std::move(path), Template{std::move(name), std::move(build)});
}

const Template* AssetStore::findTemplate(std::string_view path) const {
  auto it = templates_.find(path);
  // Map entries stay in place when others are added, so the pointer outlasts later registrations;
  // registering the same path again changes what it points to.
  return it == templates_.end() ? nullptr : &it->second;
}

}  // namespace zv
