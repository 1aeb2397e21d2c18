#pragma once
#include <string>

namespace zv {

class AssetStore;

// A data asset: authored content loaded once by path and shared by reference. OnEnable runs when
// the store loads it, OnDisable when the store unloads it.
class Asset {
 public:
  Asset() = default;
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;
  virtual ~Asset() = default;

  const std::string& assetPath() const { return assetPath_; }

 protected:
  virtual void OnEnable() {}
  virtual void OnDisable() {}

 private:
  friend class AssetStore;
  std::string assetPath_;
};

}  // namespace zv
