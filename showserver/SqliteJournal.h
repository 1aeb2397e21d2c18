#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "showserver/Ballots.h"
#include "showserver/Change.h"
#include "showserver/ShowState.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zv::showserver {

// The show state on disk, in one SQLite file (WAL, full sync). The process holds the file
// exclusively, so a second server on the same folder fails at start instead of forking the state.
class SqliteJournal {
 public:
  explicit SqliteJournal(const std::filesystem::path& file);  // throws StoreError
  ~SqliteJournal();
  SqliteJournal(const SqliteJournal&) = delete;
  SqliteJournal& operator=(const SqliteJournal&) = delete;

  // The state, and into `ballots` the voters whose votes counted.
  ShowState load(Ballots& ballots);
  // One transaction; durable when it returns. On failure nothing of it is kept (throws StoreError).
  void write(std::span<const Change> changes);

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

  void forEachRow(const char* sql, const std::function<void(sqlite3_stmt*)>& onRow);
  static std::string text(sqlite3_stmt* row, int column);
  void exec(const char* sql);
  Statement prepare(const char* sql);
  void run(sqlite3_stmt* statement);
  void writeOne(const Change& change);
  void addVotes(std::string_view key, std::int64_t votes);
  void addBallot(const Change& vote);
  void setValue(const char* name, std::string_view value);
  [[noreturn]] void fail(std::string_view what);

  std::string file_;
  sqlite3* db_ = nullptr;
  Statement setValue_, addClue_, addVotes_, clearClues_, clearVotes_, addBallot_, clearBallots_;
};

}  // namespace zv::showserver
