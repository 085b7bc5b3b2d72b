#include "store/Store.h"

#include <sqlite3.h>

namespace quillmarch {

namespace detail {
void ConnectionCloser::operator()(sqlite3* connection) const { sqlite3_close(connection); }
void StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
}  // namespace detail

Store::Store(const std::string& utf8Path) {
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a mistyped path fails here instead of leaving an empty
  // database behind.
  const int rc = sqlite3_open_v2(utf8Path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  decltype(connection_) connection(raw);
  if (rc != SQLITE_OK) {
    if (!connection)
      throw StoreFailure("Failed to open database \"" + utf8Path + "\" : unknown error");
    throw StoreFailure("Failed to open database \"" + utf8Path +
                       "\" : " + sqlite3_errmsg(connection.get()));
  }
  // The statements quote the key with double quotes, which some builds refuse.
  sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_DQS_DML, 1, static_cast<int*>(nullptr));
  connection_ = std::move(connection);
  // As the game's own browser engine writes its store. FULL would sync the journal once more
  // per commit, which on a big save costs more than the commit itself; a Write is safe from
  // a crash either way (the journal), and it backs the store up before it changes a byte.
  Execute("PRAGMA SYNCHRONOUS=NORMAL;");
  Execute("PRAGMA temp_store = MEMORY;");
}

void Store::Raise(const char* base, const std::string& sql) const {
  if (sqlite3_errcode(connection_.get()) == SQLITE_OK) throw StoreFailure(base);
  throw StoreFailure(std::string(base) + " \"" + sql + "\" : " + sqlite3_errmsg(connection_.get()));
}

Store::Statement Store::Prepare(const std::string& sql, const char* compileError) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(connection_.get(), sql.c_str(), -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK) Raise(compileError, sql);
  if (!statement) Raise("Could not prepare SQL statement", sql);
  return statement;
}

void Store::Execute(const std::string& sql) {
  Statement statement = Prepare(sql, "Error executing SQL");
  if (sqlite3_step(statement.get()) != SQLITE_DONE) Raise("Error executing SQL statement", sql);
}

void Store::ForEachValue(std::string_view key, const std::function<void(std::string_view)>& visit) {
  const std::string sql = ValueQueryText(key);
  Statement statement = Prepare(sql, "Error executing SQL");
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_BUSY) throw StoreFailure("Could not prepare SQL statement");
    if (rc != SQLITE_ROW) Raise("Could not retrieve data", sql);
    // Read as a blob: as text, a UTF-16LE value would end at its first zero byte.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0));
    visit(bytes == nullptr ? std::string_view() : std::string_view(bytes, size));
  }
}

int Store::UpdateValue(std::string_view key, std::string_view bytes) {
  const std::string sql = ValueUpdateText(key);
  Statement statement = Prepare(sql, "Could not prepare SQL statement");
  // A null pointer would bind NULL, not an empty blob.
  const char* data = bytes.empty() ? "" : bytes.data();
  if (sqlite3_bind_blob64(statement.get(), 1, data, bytes.size(), SQLITE_STATIC) != SQLITE_OK)
    Raise("Error binding blob to database", sql);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) Raise("Error executing SQL statement", sql);
  return sqlite3_changes(connection_.get());
}

StoreTransaction::StoreTransaction(Store& store, Kind kind) : store_(store) {
  store_.Execute(kind == Kind::kImmediate ? "BEGIN IMMEDIATE;" : "BEGIN;");
}

StoreTransaction::~StoreTransaction() {
  if (!open_) return;
  try {
    store_.Execute("ROLLBACK;");
  } catch (const StoreFailure&) {
    // SQLite rolls back on its own when the connection closes.
  }
}

void StoreTransaction::Commit() {
  store_.Execute("COMMIT;");
  open_ = false;
}

std::string ValueQueryText(std::string_view key) {
  return "select value from ItemTable where key like \"" + std::string(key) + "\"";
}

std::string ValueUpdateText(std::string_view key) {
  return "UPDATE ItemTable SET value = ? WHERE key like \"" + std::string(key) + "\"";
}

}  // namespace quillmarch
