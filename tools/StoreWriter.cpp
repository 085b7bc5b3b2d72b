/*
 * Writes key/value rows to an SQLite table named ItemTable, reads them back in rowid order, and
 * loads plain files as byte strings. CreateStore and ReadAllRows both get their connection from
 * Open and their statement from Prepare, as owning pointers that also clean up when an exception
 * is thrown. Both declare the connection before the statement, so the statement is finalized
 * first; sqlite3_close refuses to close while a statement is still open.
 */
#include "StoreWriter.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace quillmarch {
namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Finalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, Closer>;
using Stmt = std::unique_ptr<sqlite3_stmt, Finalizer>;

Db Open(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Taken over before rc is checked, because SQLite usually returns a handle even when opening
  // fails, and it still has to be closed.
  Db db(raw);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  return db;
}

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
}

Stmt Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
  return Stmt(raw);
}

}  // namespace

void CreateStore(const std::string& path, const std::vector<StoreRow>& rows) {
  Db db = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // Must come before the first table is created, since the encoding is fixed from then on.
  Exec(db.get(), "PRAGMA encoding = 'UTF-16le';");
  Exec(db.get(),
       "CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, "
       "value BLOB NOT NULL ON CONFLICT FAIL);");
  // The game's own schema refuses NULL values; a store that holds one is made without it.
  bool hasNull = false;
  // Only an absent value counts; an empty one keeps the strict table. The choice also affects
  // duplicate keys: the strict table keeps the later row, the loose one keeps both.
  for (const StoreRow& row : rows) hasNull = hasNull || !row.value;
  if (hasNull) {
    Exec(db.get(), "DROP TABLE ItemTable;");
    Exec(db.get(), "CREATE TABLE ItemTable (key TEXT, value BLOB);");
  }
  // If an insert throws, closing the connection rolls back the rows, but the table stays.
  Exec(db.get(), "BEGIN;");
  Stmt insert = Prepare(db.get(), "INSERT INTO ItemTable (key, value) VALUES (?, ?);");
  for (const StoreRow& row : rows) {
    // A statement that has been stepped must be reset before it can be bound again.
    sqlite3_reset(insert.get());
    sqlite3_bind_text(insert.get(), 1, row.key.data(), static_cast<int>(row.key.size()),
                      SQLITE_TRANSIENT);
    // A null pointer would bind NULL, so an empty value passes "" with length 0 and becomes a
    // zero-length blob.
    if (row.value)
      sqlite3_bind_blob64(insert.get(), 2, row.value->empty() ? "" : row.value->data(),
                          row.value->size(), SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(insert.get(), 2);
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
      throw std::runtime_error(std::string("insert: ") + sqlite3_errmsg(db.get()));
  }
  Exec(db.get(), "COMMIT;");
}

std::vector<StoreRow> ReadAllRows(const std::string& path) {
  Db db = Open(path, SQLITE_OPEN_READONLY);
  Stmt select = Prepare(db.get(), "SELECT key, value FROM ItemTable ORDER BY rowid;");
  std::vector<StoreRow> rows;
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    StoreRow row;
    row.key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    // The type is checked because sqlite3_column_blob returns null for a zero-length blob as well
    // as for NULL.
    if (sqlite3_column_type(select.get(), 1) != SQLITE_NULL) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select.get(), 1));
      row.value = std::string(bytes == nullptr ? "" : bytes,
                              static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1)));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ReadFileBytes(const std::string& path) {
  // Binary mode keeps line endings unconverted. A file that cannot be opened gives an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Drops all trailing line breaks, so "{}\r\n\n" becomes "{}"; trailing spaces stay.
std::string ReadSaveJson(const std::string& path) {
  std::string text = ReadFileBytes(path);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace quillmarch
