/*
 * Reads and updates slot values in an existing SQLite database. Each operation compiles its SQL
 * through Prepare, steps it, and turns a failure into ESQLiteException, mostly through Raise,
 * which reads the connection's last error. Statements are locals, so they are finalized before the
 * connection closes. The Slot functions build the SQL for a key and hand it to the database
 * object.
 */
#include "store/SQLiteTable3.h"

#include <sqlite3.h>

namespace quillmarch {

namespace detail {
// sqlite3_close refuses to close while a statement is still unfinalized, so no Statement may
// outlive its connection.
void ConnectionCloser::operator()(sqlite3* connection) const { sqlite3_close(connection); }
void StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
}  // namespace detail

TSQLiteDatabase::TSQLiteDatabase(const std::string& utf8Path) {
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a mistyped path fails here instead of leaving an empty
  // database behind.
  const int rc = sqlite3_open_v2(utf8Path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // SQLite can hand back a handle even when opening fails. Owning it before the check closes it on
  // the throw, and keeps it alive while its error text is read.
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    if (!connection)
      throw ESQLiteException("Failed to open database \"" + utf8Path + "\" : unknown error");
    throw ESQLiteException("Failed to open database \"" + utf8Path +
                           "\" : " + sqlite3_errmsg(connection.get()));
  }
  // The statements quote the slot key with double quotes, which some builds refuse.
  sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_DQS_DML, 1, static_cast<int*>(nullptr));
  connection_ = std::move(connection);
  ExecPragma("PRAGMA SYNCHRONOUS=NORMAL;");
  ExecPragma("PRAGMA temp_store = MEMORY;");
}

void TSQLiteDatabase::Raise(const char* base, const std::string& sql) const {
  // With no library error recorded, the message is the base text alone. Prepare gets here when the
  // SQL compiles to nothing, such as an empty string.
  if (sqlite3_errcode(connection_.get()) == SQLITE_OK) throw ESQLiteException(base);
  throw ESQLiteException(std::string(base) + " \"" + sql +
                         "\" : " + sqlite3_errmsg(connection_.get()));
}

Statement TSQLiteDatabase::Prepare(const std::string& sql, const char* compileError,
                                   const char* noStatement) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(connection_.get(), sql.c_str(), -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK) Raise(compileError, sql);
  if (!statement) Raise(noStatement, sql);
  return statement;
}

void TSQLiteDatabase::ExecPragma(const std::string& sql) {
  Statement statement = Prepare(sql, "Error executing SQL", "Could not prepare SQL statement");
  if (sqlite3_step(statement.get()) != SQLITE_DONE) Raise("Error executing SQL statement", sql);
}

TSQLiteTable TSQLiteDatabase::GetTable(const std::string& sql) {
  Statement statement = Prepare(sql, "Error executing SQL", "Could not prepare SQL statement");
  std::vector<std::string> values;
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) break;
    // A lock held elsewhere ends the query at once, and rows already gathered are dropped.
    if (rc == SQLITE_BUSY) throw ESQLiteException("Could not prepare SQL statement");
    if (rc != SQLITE_ROW) Raise("Could not retrieve data", sql);
    // Read as a blob: as text, a UTF-16LE value would end at its first zero byte.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0));
    // SQLite's pointer lasts only until the next step, so the bytes are copied now. It is null for
    // NULL and for an empty blob, and both become an empty string.
    values.emplace_back(bytes == nullptr ? std::string() : std::string(bytes, size));
  }
  return TSQLiteTable(std::move(values));
}

void TSQLiteDatabase::UpdateBlob(const std::string& sql, std::string_view bytes) {
  Statement statement =
      Prepare(sql, "Could not prepare SQL statement", "Could not prepare SQL statement");
  // A null pointer would bind NULL, not an empty blob.
  const char* data = bytes.empty() ? "" : bytes.data();
  // SQLITE_STATIC makes SQLite use the caller's bytes without copying them; they outlive the
  // statement, which ends with this call. Parameters count from 1.
  if (sqlite3_bind_blob64(statement.get(), 1, data, bytes.size(), SQLITE_STATIC) != SQLITE_OK)
    Raise("Error binding blob to database", sql);
  // An update that matches no row also ends in SQLITE_DONE, so it returns normally.
  if (sqlite3_step(statement.get()) != SQLITE_DONE) Raise("Error executing SQL statement", sql);
}

// The key goes in as it stands, so it must hold no double quote. SQLite takes a double-quoted word
// as a column name first and as text only when no such column exists.
std::string SlotQueryText(std::string_view slotKey) {
  return "select value from ItemTable where key like \"" + std::string(slotKey) + "\"";
}

std::string SlotUpdateText(std::string_view slotKey) {
  return "UPDATE ItemTable SET value = ? WHERE key like \"" + std::string(slotKey) + "\"";
}

TSQLiteTable SlotQuery(TSQLiteDatabase& store, std::string_view slotKey) {
  return store.GetTable(SlotQueryText(slotKey));
}

void SlotUpdate(TSQLiteDatabase& store, std::string_view slotKey, std::string_view value) {
  store.UpdateBlob(SlotUpdateText(slotKey), value);
}

}  // namespace quillmarch
