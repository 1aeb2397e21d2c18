#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "engine/PendingOperation.h"
#include "engine/Routine.h"

namespace zv {

class AssetStore;

// Unloads every asset that nothing but the store holds, a few a frame so that a large unload never
// stalls the show. Assets freed by earlier unloads are found on a last pass. Completes when no
// unused asset is left.
class AssetUnloadOperation : public PendingOperation {
 public:
  explicit AssetUnloadOperation(AssetStore& store, std::size_t perFrame = 8);

  // 0 before the first unload, 1 when done.
  float progress() const;
  std::size_t unloadedCount() const { return unloaded_; }

  // The work itself; run it on a component that lives as long as the store. It ends by completing
  // the operation it belongs to.
  static Routine run(std::shared_ptr<AssetUnloadOperation> operation);

 private:
  void unloadBatch();
  // Queues what is unused right now.
  void collectUnused();
  bool isUnused(const std::string& path) const;

  AssetStore& store_;
  std::size_t perFrame_;
  std::deque<std::string> pending_;
  std::size_t unloaded_ = 0;
  std::size_t examined_ = 0;
};

}  // namespace zv
