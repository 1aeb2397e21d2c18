#pragma once
#include <filesystem>
#include <memory>

#include "showserver/GroupCommit.h"
#include "showserver/MemoryStore.h"
#include "showserver/SqliteJournal.h"

namespace zv::showserver {

// The embedded default: the state is served from memory and every change goes to the SQLite
// journal first; a change is applied and answered only after its batch is on disk. Opening the
// same folder again restores the state.
class JournalStore : public Store {
 public:
  explicit JournalStore(const std::filesystem::path& folder);  // throws StoreError

  std::string describe() const override;
  std::string status() override { return memory_->status(); }
  ClueList clues() override { return memory_->clues(); }
  std::vector<std::int64_t> counts(std::span<const std::string> keys) override { return memory_->counts(keys); }
  std::vector<std::int64_t> voted(std::size_t groups) override { return memory_->voted(groups); }
  void apply(Change change, Done done) override;
  void drain() override { committer_->drain(); }

  static constexpr const char* kFileName = "show.sqlite";

 private:
  void commit(GroupCommit::Batch& batch);

  std::filesystem::path file_;
  std::unique_ptr<SqliteJournal> journal_;
  std::unique_ptr<MemoryStore> memory_;
  std::unique_ptr<GroupCommit> committer_;  // last: its thread stops before the rest goes
};

}  // namespace zv::showserver
