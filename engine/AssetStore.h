#pragma once
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/Template.h"

namespace zv {

// Packaged resources by path ("Clues/7", "GameScreens/InventoryScreen"). Data assets are loaded
// once and shared; templates are registered builders. Paths are relative and never leave the
// asset root.
//
// A type loadable from files provides
//   static std::shared_ptr<T> loadAsset(AssetStore& store, std::string_view path);
// returning null when there is nothing at that path (it usually calls resolve()).
class AssetStore {
 public:
  explicit AssetStore(std::filesystem::path root = defaultRoot());
  ~AssetStore();
  AssetStore(const AssetStore&) = delete;
  AssetStore& operator=(const AssetStore&) = delete;

  // $ZEVARINTE_ASSET_DIR, else the project's assets/ folder.
  static std::filesystem::path defaultRoot();
  const std::filesystem::path& root() const { return root_; }

  // Relative, no "." or ".." segments, no backslashes, not empty.
  static bool isSafePath(std::string_view path);
  // The file for path with the first extension that exists (extensions include the dot; "" for
  // the bare name), provided it lies inside the root.
  std::optional<std::filesystem::path> resolve(std::string_view path,
                                               std::initializer_list<std::string_view> extensions = {""}) const;

  template <class T>
  std::shared_ptr<T> load(std::string_view path);
  // Registers an asset made in code under path, loading it; an asset already there is kept and
  // returned instead when it has the type.
  template <class T>
  std::shared_ptr<T> add(std::string_view path, std::shared_ptr<T> asset);
  template <class T>
  std::shared_ptr<T> get(std::string_view path) const;
  bool isLoaded(std::string_view path) const;
  // Loaded, and held by nobody but the store.
  bool isUnused(std::string_view path) const;
  std::vector<std::string> loadedPaths() const;

  void unload(std::string_view path);
  // Unloads every asset that nobody but the store holds; returns how many it unloaded.
  std::size_t unloadUnused();

  void registerTemplate(std::string path, Template source);
  void registerTemplate(std::string path, std::function<void(class Object&)> build);
  const Template* findTemplate(std::string_view path) const;

 private:
  void enable(const std::string& path, std::shared_ptr<Asset> asset);
  std::shared_ptr<Asset> find(std::string_view path) const;

  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets_;
  std::map<std::string, Template, std::less<>> templates_;
};

template <class T>
std::shared_ptr<T> AssetStore::load(std::string_view path) {
  if (auto existing = find(path)) return std::dynamic_pointer_cast<T>(existing);
  if constexpr (requires(AssetStore& store) { T::loadAsset(store, path); }) {
    if (!isSafePath(path)) return nullptr;
    std::shared_ptr<T> loaded = T::loadAsset(*this, path);
    if (!loaded) return nullptr;
    enable(std::string(path), loaded);
    return loaded;
  } else {
    return nullptr;
  }
}

template <class T>
std::shared_ptr<T> AssetStore::add(std::string_view path, std::shared_ptr<T> asset) {
  if (auto existing = find(path)) return std::dynamic_pointer_cast<T>(existing);
  enable(std::string(path), asset);
  return asset;
}

template <class T>
std::shared_ptr<T> AssetStore::get(std::string_view path) const {
  return std::dynamic_pointer_cast<T>(find(path));
}

}  // namespace zv
