/*
 * Keeps the registry as a list of plain pointers and chooses its table afresh on each call: the
 * current Scope's on this thread, or else the program's. The pointers own nothing, so an asset has
 * to unregister before it is destroyed.
 */
#include "shared/ResetManager.h"

#include <algorithm>

namespace zv {
namespace {

thread_local std::vector<IResettable*>* scopedTable = nullptr;

std::vector<IResettable*>& sharedTable() {
  static std::vector<IResettable*> entries;
  return scopedTable ? *scopedTable : entries;
}

}  // namespace

ResetManager::Scope::Scope(std::vector<IResettable*>& table) : previous_(scopedTable) { scopedTable = &table; }

// Restoring the previous table lets scopes nest, provided they end in reverse order.
ResetManager::Scope::~Scope() { scopedTable = previous_; }

void ResetManager::Register(IResettable* obj) { sharedTable().push_back(obj); }

void ResetManager::Unregister(IResettable* obj) {
  auto& entries = sharedTable();
  auto it = std::find(entries.begin(), entries.end(), obj);
  if (it != entries.end()) entries.erase(it);
}

const std::vector<IResettable*>& ResetManager::table() { return sharedTable(); }

void ResetManager::Reset() {
  // By index: a reset that registered another asset would otherwise invalidate the walk.
  auto& entries = sharedTable();
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i]->Reset();
}

}  // namespace zv
