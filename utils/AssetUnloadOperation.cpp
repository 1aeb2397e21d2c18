#include "utils/AssetUnloadOperation.h"

#include <algorithm>

#include "engine/AssetStore.h"
#include "engine/Waits.h"

namespace zv {

AssetUnloadOperation::AssetUnloadOperation(AssetStore& store, std::size_t perFrame)
    : store_(store), perFrame_(std::max<std::size_t>(perFrame, 1)) {
  collectUnused();
}

bool AssetUnloadOperation::isUnused(const std::string& path) const { return store_.isUnused(path); }

void AssetUnloadOperation::collectUnused() {
  for (const auto& path : store_.loadedPaths()) {
    if (isUnused(path)) pending_.push_back(path);
  }
}

float AssetUnloadOperation::progress() const {
  if (isDone()) return 1.0f;
  std::size_t total = examined_ + pending_.size();
  return total == 0 ? 0.0f : static_cast<float>(examined_) / static_cast<float>(total);
}

void AssetUnloadOperation::unloadBatch() {
  for (std::size_t i = 0; i < perFrame_ && !pending_.empty(); ++i) {
    std::string path = std::move(pending_.front());
    pending_.pop_front();
    ++examined_;
    // Someone may have taken it up again since it was queued.
    if (isUnused(path)) {
      store_.unload(path);
      ++unloaded_;
    }
  }
}

Routine AssetUnloadOperation::run(std::shared_ptr<AssetUnloadOperation> operation) {
  for (;;) {
    co_await NextFrame{};
    operation->unloadBatch();
    if (!operation->pending_.empty()) continue;
    // Unloaded assets may have let go of others; done once a look finds nothing more.
    operation->collectUnused();
    if (operation->pending_.empty()) break;
  }
  operation->complete();
}

}  // namespace zv
