#include "store/Store.h"

#include <sqlite3.h>

#include <algorithm>

namespace quillmarch {

namespace detail {
void ConnectionCloser::operator()(sqlite3* connection) const { sqlite3_close(connection); }
void StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
}  // namespace detail

namespace {

// What a library failure means for the player, in plain words naming the file.
std::string PlainWords(int code, std::string_view libraryText, const std::string& path) {
  const std::string file = "\"" + path + "\"";
  switch (code & 0xFF) {
    case SQLITE_NOTADB:
      return file + " is not a save store: it is no SQLite database";
    case SQLITE_FULL:
      return "Cannot write " + file + ": the disk is full";
    case SQLITE_READONLY:
      return "Cannot write " + file + ": it is read-only";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "The store " + file + " is in use by another program; close the game first";
    case SQLITE_CORRUPT:
      return "The store " + file + " is damaged: SQLite cannot read it";
    case SQLITE_IOERR:
      return "Cannot read or write " + file + ": the disk reported an error";
    case SQLITE_CANTOPEN:
      return "Cannot open the store " + file;
    default:
      break;
  }
  if (libraryText.find("no such table") != std::string_view::npos)
    return file + " is not a save store: it has no table ItemTable";
  return "The store " + file + " cannot be used";
}

// Values at least this big are not bound: binding makes SQLite build the row whole, one more
// copy of a big save in memory. They are set to zeros of their size, then written in place
// through a blob handle, a piece at a time (see Store::WriteInPlace).
constexpr std::size_t kWrittenInPlaceBytes = std::size_t{1} << 20;

bool WrittenInPlace(std::string_view bytes) { return bytes.size() >= kWrittenInPlaceBytes; }

int BindValue(sqlite3_stmt* statement, int index, std::string_view bytes) {
  if (WrittenInPlace(bytes))
    return sqlite3_bind_zeroblob64(statement, index, static_cast<sqlite3_uint64>(bytes.size()));
  // A null pointer would bind NULL, not an empty blob.
  const char* data = bytes.empty() ? "" : bytes.data();
  return sqlite3_bind_blob64(statement, index, data, bytes.size(), SQLITE_STATIC);
}

}  // namespace

Store::Store(const std::string& utf8Path) : path_(utf8Path) {
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a mistyped path fails here instead of leaving an empty
  // database behind.
  const int rc = sqlite3_open_v2(utf8Path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  decltype(connection_) connection(raw);
  if (rc != SQLITE_OK) {
    const std::string text = connection ? sqlite3_errmsg(connection.get()) : "out of memory";
    throw StoreFailure(PlainWords(rc, text, path_), "SQLite: open: " + text);
  }
  // The statements quote the key with double quotes, which some builds refuse.
  sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_DQS_DML, 1, static_cast<int*>(nullptr));
  connection_ = std::move(connection);
  // As the game's own browser engine writes its store, in its rollback-journal (DELETE) mode.
  // NORMAL syncs the journal before the store's pages change and the store before the journal
  // goes, so a crash or a power cut finds the store all old (the hot journal rolls it back on
  // the next open) or all new. What it does not flush is the folder after the journal's
  // removal, the commit itself: after a power cut the journal can come back and roll a
  // commit back. A change that spans the cloud's files too flushes that folder itself
  // (ChangeGameFiles) before it lets go of its own journal. FULL would sync the journal once
  // more per commit, which on a big save costs more than the commit itself.
  Execute("PRAGMA SYNCHRONOUS=NORMAL;");
  Execute("PRAGMA temp_store = MEMORY;");
}

void Store::Raise(const std::string& sql) const {
  const int code = sqlite3_extended_errcode(connection_.get());
  const std::string text = code == SQLITE_OK ? "unknown error" : sqlite3_errmsg(connection_.get());
  throw StoreFailure(PlainWords(code, text, path_), "SQLite: " + sql + ": " + text);
}

Store::Statement Store::Prepare(const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(connection_.get(), sql.c_str(), -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK || !statement) Raise(sql);
  return statement;
}

void Store::Execute(const std::string& sql) {
  Statement statement = Prepare(sql);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) Raise(sql);
}

void Store::ForEachValue(std::string_view key, const std::function<void(std::string_view)>& visit) {
  const std::string sql = ValueQueryText(key);
  Statement statement = Prepare(sql);
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Raise(sql);
    // Read as a blob: as text, a UTF-16LE value would end at its first zero byte.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0));
    visit(bytes == nullptr ? std::string_view() : std::string_view(bytes, size));
  }
}

int Store::ExecuteWithBlob(const std::string& sql, std::string_view bytes) {
  Statement statement = Prepare(sql);
  if (BindValue(statement.get(), 1, bytes) != SQLITE_OK) Raise(sql);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) Raise(sql);
  return sqlite3_changes(connection_.get());
}

void Store::WriteInPlace(long long rowid, std::string_view bytes) {
  if (!WrittenInPlace(bytes)) return;
  sqlite3_blob* raw = nullptr;
  const std::string what = "writing the value of row " + std::to_string(rowid);
  if (sqlite3_blob_open(connection_.get(), "main", "ItemTable", "value", rowid, 1, &raw) !=
      SQLITE_OK) {
    sqlite3_blob_close(raw);
    Raise(what);
  }
  const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> blob(raw, sqlite3_blob_close);
  for (std::size_t at = 0; at < bytes.size(); at += kWrittenInPlaceBytes) {
    const std::size_t length = std::min(kWrittenInPlaceBytes, bytes.size() - at);
    if (sqlite3_blob_write(blob.get(), bytes.data() + at, static_cast<int>(length),
                           static_cast<int>(at)) != SQLITE_OK)
      Raise(what);
  }
}

int Store::UpdateValue(std::string_view key, std::string_view bytes) {
  const int changed = ExecuteWithBlob(ValueUpdateText(key), bytes);
  if (!WrittenInPlace(bytes)) return changed;
  const std::string sql = "select rowid from ItemTable where key like \"" + std::string(key) + "\"";
  Statement statement = Prepare(sql);
  std::vector<long long> rows;
  for (int rc = sqlite3_step(statement.get()); rc != SQLITE_DONE;
       rc = sqlite3_step(statement.get())) {
    if (rc != SQLITE_ROW) Raise(sql);
    rows.push_back(sqlite3_column_int64(statement.get(), 0));
  }
  statement.reset();
  for (const long long row : rows) WriteInPlace(row, bytes);
  return changed;
}

void Store::SetValue(std::string_view key, std::string_view bytes) {
  if (UpdateValue(key, bytes) > 0) return;
  ExecuteWithBlob("INSERT INTO ItemTable (key, value) VALUES (\"" + std::string(key) + "\", ?)",
                  bytes);
  WriteInPlace(sqlite3_last_insert_rowid(connection_.get()), bytes);
}

std::optional<Store::Row> Store::LastRow(std::string_view key) {
  const std::string sql = "select rowid, length(value) from ItemTable where key like \"" +
                          std::string(key) + "\" order by rowid";
  Statement statement = Prepare(sql);
  std::optional<Row> last;
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Raise(sql);
    last = Row{sqlite3_column_int64(statement.get(), 0),
               static_cast<std::uint64_t>(sqlite3_column_int64(statement.get(), 1))};
  }
  return last;
}

void Store::WithValue(const Row& row, const std::function<void(std::string_view)>& visit) {
  const std::string sql = "select value from ItemTable where rowid = ?";
  Statement statement = Prepare(sql);
  if (sqlite3_bind_int64(statement.get(), 1, row.id) != SQLITE_OK) Raise(sql);
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_DONE) return;
  if (rc != SQLITE_ROW) Raise(sql);
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 0));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0));
  visit(bytes == nullptr ? std::string_view() : std::string_view(bytes, size));
}

void Store::ForEachPiece(const Row& row, std::size_t pieceSize,
                         const std::function<void(std::string_view)>& visit) {
  if (row.size == 0) return;
  sqlite3_blob* raw = nullptr;
  const std::string what = "the value of row " + std::to_string(row.id);
  if (sqlite3_blob_open(connection_.get(), "main", "ItemTable", "value", row.id, 0, &raw) !=
      SQLITE_OK) {
    sqlite3_blob_close(raw);
    Raise(what);
  }
  const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> blob(raw, sqlite3_blob_close);
  const auto size = static_cast<std::uint64_t>(sqlite3_blob_bytes(blob.get()));
  std::string piece;
  for (std::uint64_t at = 0; at < size;) {
    const auto length = static_cast<int>(std::min<std::uint64_t>(pieceSize, size - at));
    piece.resize(static_cast<std::size_t>(length));
    if (sqlite3_blob_read(blob.get(), piece.data(), length, static_cast<int>(at)) != SQLITE_OK)
      Raise(what);
    visit(piece);
    at += static_cast<std::uint64_t>(length);
  }
}

std::vector<Store::KeyedValue> Store::RowsMatching(std::string_view key) {
  const std::string sql = "select key, value from ItemTable where key like ? order by rowid";
  Statement statement = Prepare(sql);
  if (sqlite3_bind_text64(statement.get(), 1, key.data(), key.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK)
    Raise(sql);
  std::vector<KeyedValue> rows;
  for (;;) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Raise(sql);
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    KeyedValue row{name == nullptr ? "" : name, std::nullopt};
    if (sqlite3_column_type(statement.get(), 1) != SQLITE_NULL) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement.get(), 1));
      row.value =
          bytes == nullptr
              ? std::string()
              : std::string(bytes,
                            static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 1)));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void Store::ReplaceRows(std::string_view key, const std::vector<KeyedValue>& rows) {
  const std::string remove = "delete from ItemTable where key like ?";
  Statement statement = Prepare(remove);
  if (sqlite3_bind_text64(statement.get(), 1, key.data(), key.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK ||
      sqlite3_step(statement.get()) != SQLITE_DONE)
    Raise(remove);
  const std::string insert = "insert into ItemTable (key, value) values (?, ?)";
  for (const KeyedValue& row : rows) {
    Statement adding = Prepare(insert);
    int rc = sqlite3_bind_text64(adding.get(), 1, row.key.data(), row.key.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    if (rc == SQLITE_OK && row.value) rc = BindValue(adding.get(), 2, *row.value);
    if (rc != SQLITE_OK || sqlite3_step(adding.get()) != SQLITE_DONE) Raise(insert);
    if (row.value) WriteInPlace(sqlite3_last_insert_rowid(connection_.get()), *row.value);
  }
}

StoreTransaction::StoreTransaction(Store& store, Kind kind) : store_(store) {
  store_.Execute(kind == Kind::kImmediate ? "BEGIN IMMEDIATE;" : "BEGIN;");
}

StoreTransaction::~StoreTransaction() { Rollback(); }

void StoreTransaction::Rollback() {
  if (!open_) return;
  open_ = false;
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
  // In the order rows were added, so that "the last row" means one row everywhere.
  return "select value from ItemTable where key like \"" + std::string(key) + "\" order by rowid";
}

std::string ValueUpdateText(std::string_view key) {
  return "UPDATE ItemTable SET value = ? WHERE key like \"" + std::string(key) + "\"";
}

}  // namespace quillmarch
