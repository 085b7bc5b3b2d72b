#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Failure.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillmarch {

// Every failure of the store. Its message says in plain words what is wrong with which file
// (not a database, no ItemTable, a full disk, in use, damaged); its detail is SQLite's own
// text, "SQLite: <statement>: <library message>", for a bug report.
class StoreFailure : public Failure {
 public:
  using Failure::Failure;
};

namespace detail {
struct ConnectionCloser {
  void operator()(sqlite3* connection) const;
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const;
};
}  // namespace detail

// One open local-storage store (an SQLite file whose ItemTable holds one value per key).
// Opening never creates a missing file; a file that may only be read opens for reading. The
// connection closes when the object goes.
class Store {
 public:
  explicit Store(const std::string& utf8Path);

  // Hands every value whose key matches `key` by LIKE to `visit`, in the library's order,
  // as every stored byte (empty for NULL). The bytes live only during the call: a command
  // works on them where SQLite holds them instead of copying a big save.
  void ForEachValue(std::string_view key, const std::function<void(std::string_view)>& visit);
  // Sets the value of every row whose key matches `key` by LIKE; gives the number of rows.
  int UpdateValue(std::string_view key, std::string_view bytes);
  // The same, and where no row matches, adds one: an entry deleted since is made again.
  void SetValue(std::string_view key, std::string_view bytes);

  // The last row whose key matches `key` by LIKE (by row id, the order rows were added), with
  // its value's size; none without a row. Asks for the size only, never the value.
  struct Row {
    long long id = 0;
    std::uint64_t size = 0;  // 0 for an empty or NULL value
  };
  std::optional<Row> LastRow(std::string_view key);
  // Hands the value of one row to `visit` where SQLite holds it (empty for NULL).
  void WithValue(const Row& row, const std::function<void(std::string_view)>& visit);
  // Hands the value of one row to `visit` a piece at a time (each of at most `pieceSize`
  // bytes), read straight from the file, so that a big value is never held whole.
  void ForEachPiece(const Row& row, std::size_t pieceSize,
                    const std::function<void(std::string_view)>& visit);

  // Every row whose key matches `key` by LIKE, as stored (its key's own letter case; none for a
  // NULL value), in the order rows were added; and a put-back of them: every matching row
  // removed, then these added in order. The key is bound, never written into the statement:
  // a put-back takes it from a journal file.
  struct KeyedValue {
    std::string key;
    std::optional<std::string> value;
    friend bool operator==(const KeyedValue&, const KeyedValue&) = default;
  };
  std::vector<KeyedValue> RowsMatching(std::string_view key);
  void ReplaceRows(std::string_view key, const std::vector<KeyedValue>& rows);

  // Runs one statement that returns no rows (BEGIN, COMMIT, ...).
  void Execute(const std::string& sql);

 private:
  using Statement = std::unique_ptr<sqlite3_stmt, detail::StatementFinalizer>;
  Statement Prepare(const std::string& sql);
  // Runs one statement with `bytes` bound as its blob; gives the number of rows it changed.
  // A big value is bound as zeros of its size (see BindValue); this writes it into the row.
  int ExecuteWithBlob(const std::string& sql, std::string_view bytes);
  void WriteInPlace(long long rowid, std::string_view bytes);
  [[noreturn]] void Raise(const std::string& sql) const;

  std::string path_;
  std::unique_ptr<sqlite3, detail::ConnectionCloser> connection_;
};

// A transaction on a store: rolled back when it goes without Commit, so a failed command
// leaves the store as it found it.
class StoreTransaction {
 public:
  enum class Kind { kDeferred, kImmediate };
  StoreTransaction(Store& store, Kind kind);
  ~StoreTransaction();
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;

  void Commit();
  // Rolls back now (a failed COMMIT leaves the transaction open); nothing where it is closed.
  void Rollback();

 private:
  Store& store_;
  bool open_ = true;
};

// The statements the store sends for a key. Keys are the editor's own fixed keys, never
// outside input, so they are written into the statement. They match by LIKE ("_" matches any
// character, letter case is ignored), as the editor always has: stores carry rows whose keys
// differ in case only ("Slot_1"), and a Write gives every such row the same text, so that the
// game finds the new save whichever row it reads.
std::string ValueQueryText(std::string_view key);
std::string ValueUpdateText(std::string_view key);

}  // namespace quillmarch
