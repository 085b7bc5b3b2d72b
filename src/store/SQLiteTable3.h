#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Failure.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillmarch {

// Every failure of the store.
class ESQLiteException : public Failure {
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

using Connection = std::unique_ptr<sqlite3, detail::ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, detail::StatementFinalizer>;

// The rows of one query, copied whole into memory: it depends on no statement and no
// connection once the query has returned.
class TSQLiteTable {
 public:
  explicit TSQLiteTable(std::vector<std::string> values) : values_(std::move(values)) {}

  std::uint32_t Count() const { return static_cast<std::uint32_t>(values_.size()); }
  bool Eof() const { return cursor_ >= values_.size(); }
  // The current row's value, every stored byte; empty for NULL. Only column 0 exists.
  const std::string& FieldAsBlob() const { return values_.at(cursor_); }
  void Next() { ++cursor_; }

 private:
  std::vector<std::string> values_;
  std::size_t cursor_ = 0;
};

// One open local-storage store. Opening never creates a missing file; a file that may only
// be read opens for reading. The connection closes when the object goes.
class TSQLiteDatabase {
 public:
  explicit TSQLiteDatabase(const std::string& utf8Path);

  // Runs a query of one column and takes every row's value as bytes.
  TSQLiteTable GetTable(const std::string& sql);
  // Runs a statement with one "?" bound to `bytes` as a blob.
  void UpdateBlob(const std::string& sql, std::string_view bytes);

 private:
  void ExecPragma(const std::string& sql);
  Statement Prepare(const std::string& sql, const char* compileError, const char* noStatement);
  [[noreturn]] void Raise(const char* base, const std::string& sql) const;

  Connection connection_;
};

// The statements the editor sends for one slot. The key is one of the fixed slot keys; the
// game's store is matched with LIKE, so "_" matches any character and case is ignored.
std::string SlotQueryText(std::string_view slotKey);
std::string SlotUpdateText(std::string_view slotKey);
TSQLiteTable SlotQuery(TSQLiteDatabase& store, std::string_view slotKey);
void SlotUpdate(TSQLiteDatabase& store, std::string_view slotKey, std::string_view value);

}  // namespace quillmarch
