/*
 * Keeps the show in four SQLite tables and rebuilds it from them at start. The constructor takes
 * the file lock, creates the tables and prepares the statements that later writes reuse. load()
 * replays the rows into a ShowState and the ballots, while write() puts a batch of changes into
 * one transaction. SQLite errors leave as StoreError. The connection is opened without SQLite's
 * own mutex, so calls must not overlap between threads.
 */
#include "showserver/SqliteJournal.h"

#include <sqlite3.h>

#include <functional>
#include <map>

#include "showserver/Store.h"

namespace zv::showserver {
namespace {

// `seq` records the order in which clues came, and the UNIQUE number lets a repeated clue be
// ignored. The key of `ballots` allows one row per voter in each group.
constexpr const char* kSchema = R"(
  CREATE TABLE IF NOT EXISTS state (name TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS clues (seq INTEGER PRIMARY KEY AUTOINCREMENT, number INTEGER NOT NULL UNIQUE);
  CREATE TABLE IF NOT EXISTS votes (key TEXT PRIMARY KEY, count INTEGER NOT NULL);
  CREATE TABLE IF NOT EXISTS ballots (grp INTEGER NOT NULL, voter TEXT NOT NULL, PRIMARY KEY (grp, voter)) WITHOUT ROWID;
)";

}  // namespace

void SqliteJournal::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteJournal::SqliteJournal(const std::filesystem::path& file) : file_(file.string()) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the error text and has to be
    // closed; it is null only when memory ran out.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open journal " + file.string() + ": " + message);
  }
  try {
    // Set before WAL is first used, so SQLite keeps the lock between transactions and needs no
    // shared-memory file for the WAL index.
    exec("PRAGMA locking_mode=EXCLUSIVE");
    exec("PRAGMA journal_mode=WAL");
    // FULL syncs the WAL at each commit. With NORMAL, a power cut could lose changes that write()
    // had already reported as durable.
    exec("PRAGMA synchronous=FULL");
    // Takes the exclusive lock now, not at the first vote.
    exec("BEGIN IMMEDIATE");
    exec(kSchema);
    exec("COMMIT");
  } catch (const StoreError& error) {
    std::string message = error.what();
    sqlite3_close(db_);
    db_ = nullptr;
    // fail() passes on SQLite's text and not its result code, so a held lock is recognised by the
    // words "database is locked".
    if (message.find("locked") != std::string::npos) {
      message = "journal " + file.string() + " is in use by another server process";
    }
    throw StoreError(message);
  }
  // Prepared only now, because SQLite resolves the table names while preparing and a new file has
  // no tables before the schema ran.
  setValue_ = prepare("INSERT INTO state(name, value) VALUES(?1, ?2) "
                      "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  addClue_ = prepare("INSERT OR IGNORE INTO clues(number) VALUES(?1)");
  // Adds to the stored total: a key at 5 and a batch with 3 more votes gives 8.
  addVotes_ = prepare("INSERT INTO votes(key, count) VALUES(?1, ?2) "
                      "ON CONFLICT(key) DO UPDATE SET count = count + excluded.count");
  clearClues_ = prepare("DELETE FROM clues");
  clearVotes_ = prepare("DELETE FROM votes");
  addBallot_ = prepare("INSERT OR IGNORE INTO ballots(grp, voter) VALUES(?1, ?2)");
  clearBallots_ = prepare("DELETE FROM ballots");
}

// The statements go first: sqlite3_close() refuses to close a connection that still has some, and
// the members would be destroyed only after this body.
SqliteJournal::~SqliteJournal() {
  setValue_.reset();
  addClue_.reset();
  addVotes_.reset();
  clearClues_.reset();
  clearVotes_.reset();
  addBallot_.reset();
  clearBallots_.reset();
  sqlite3_close(db_);
}

ShowState SqliteJournal::load(Ballots& ballots) {
  ShowState state;
  forEachRow("SELECT name, value FROM state", [&](sqlite3_stmt* row) {
    std::string name = text(row, 0);
    std::string value = text(row, 1);
    if (name == "status") state.apply(Change::setStatus(value));
    if (name == "wait") state.apply(Change::setWait(value == "1"));
  });
  // Replayed by `seq`, so the clues return in the order they were collected.
  forEachRow("SELECT number FROM clues ORDER BY seq",
             [&](sqlite3_stmt* row) { state.apply(Change::addClue(sqlite3_column_int(row, 0))); });
  forEachRow("SELECT key, count FROM votes",
             [&](sqlite3_stmt* row) { state.setCount(text(row, 0), sqlite3_column_int64(row, 1)); });
  // The voters per group are not stored as a number but counted again here, one for each ballot
  // that `ballots` accepts.
  forEachRow("SELECT grp, voter FROM ballots", [&](sqlite3_stmt* row) {
    const std::int32_t group = sqlite3_column_int(row, 0);
    if (ballots.add(group, text(row, 1))) state.setVoted(group, state.voted(group) + 1);
  });
  return state;
}

// A read that stops early (damaged file, I/O error) must not pass for the whole show.
void SqliteJournal::forEachRow(const char* sql, const std::function<void(sqlite3_stmt*)>& onRow) {
  auto statement = prepare(sql);
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) onRow(statement.get());
  if (result != SQLITE_DONE) {
    throw StoreError("journal " + file_ + " cannot be read: " + sqlite3_errmsg(db_) +
                     "; the show was not restored (move the file away to start empty)");
  }
}

std::string SqliteJournal::text(sqlite3_stmt* row, int column) {
  // An SQL NULL comes back as a null pointer, from which no std::string may be built.
  const unsigned char* value = sqlite3_column_text(row, column);
  return value ? reinterpret_cast<const char*>(value) : "";
}

void SqliteJournal::write(std::span<const Change> changes) {
  // Outside the try block: if BEGIN fails there is no transaction to roll back.
  exec("BEGIN IMMEDIATE");
  try {
    // Runs of votes collapse to one row update per key; order against other changes is kept.
    std::map<std::string_view, std::int64_t> votes;
    // Votes for A, A, B, then a Reset, then A: the Reset first flushes A+2 and B+1, then clears
    // the tables, and the last A is added after the loop as 1. Without the flush before it, votes
    // from before the Reset would survive it. The map's keys are views into `changes`, which
    // outlives it.
    for (const auto& change : changes) {
      if (change.kind == Change::Kind::Vote) {
        ++votes[change.text];
        // Ballots are not gathered like the votes but inserted at once, so a later Reset in the
        // batch clears them too.
        if (change.countsOncePerVoter()) addBallot(change);
        continue;
      }
      for (const auto& [key, count] : votes) addVotes(key, count);
      votes.clear();
      writeOne(change);
    }
    for (const auto& [key, count] : votes) addVotes(key, count);
    exec("COMMIT");
  } catch (const StoreError&) {
    // The result is ignored, as SQLite may have rolled back by itself; the caller gets the first
    // error.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteJournal::writeOne(const Change& change) {
  switch (change.kind) {
    case Change::Kind::SetStatus:
      setValue("status", change.text);
      break;
    case Change::Kind::AddClue:
      sqlite3_bind_int(addClue_.get(), 1, change.number);
      run(addClue_.get());
      break;
    case Change::Kind::AddAllClues:
      for (std::int32_t clue : change.numbers) {
        sqlite3_bind_int(addClue_.get(), 1, clue);
        run(addClue_.get());
      }
      break;
    case Change::Kind::Vote:
      addVotes(change.text, 1);
      if (change.countsOncePerVoter()) addBallot(change);
      break;
    case Change::Kind::SetWait:
      setValue("wait", change.flag ? "1" : "0");
      break;
    // Several statements, but they run inside write()'s transaction, so a failure halfway leaves
    // the old show whole.
    case Change::Kind::Reset:
      run(clearClues_.get());
      run(clearVotes_.get());
      run(clearBallots_.get());
      setValue("status", kStartStatus);
      setValue("wait", "0");
      break;
  }
}

void SqliteJournal::addVotes(std::string_view key, std::int64_t votes) {
  // The view need not end in a zero byte, so its length is passed; SQLITE_TRANSIENT makes SQLite
  // copy the text.
  sqlite3_bind_text(addVotes_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(addVotes_.get(), 2, votes);
  run(addVotes_.get());
}

void SqliteJournal::addBallot(const Change& vote) {
  sqlite3_bind_int(addBallot_.get(), 1, vote.number);
  sqlite3_bind_text(addBallot_.get(), 2, vote.voter.data(), static_cast<int>(vote.voter.size()), SQLITE_TRANSIENT);
  run(addBallot_.get());
}

void SqliteJournal::setValue(const char* name, std::string_view value) {
  // The names passed here are string literals, which outlive the statement, so SQLite need not
  // copy them.
  sqlite3_bind_text(setValue_.get(), 1, name, -1, SQLITE_STATIC);
  sqlite3_bind_text(setValue_.get(), 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  run(setValue_.get());
}

void SqliteJournal::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

SqliteJournal::Statement SqliteJournal::prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) fail(sql);
  return Statement(statement);
}

void SqliteJournal::run(sqlite3_stmt* statement) {
  int result = sqlite3_step(statement);
  if (result != SQLITE_DONE) {
    // Copied before the reset, since further calls on the connection may replace the text.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    throw StoreError("journal: " + message);
  }
  // A stepped statement takes no new bindings until it is reset, so both ways out leave it ready
  // for the next use.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

void SqliteJournal::fail(std::string_view what) {
  throw StoreError("journal: " + std::string(sqlite3_errmsg(db_)) + " (" + std::string(what.substr(0, 60)) + ")");
}

}  // namespace zv::showserver
