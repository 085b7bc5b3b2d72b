/*
 * Builds SQLite stores holding saves padded to a wanted size, and runs the least SQLite and file
 * work that reading, writing, copying, exporting and importing a slot takes, as a baseline for
 * timings. Saves are put together as UTF-8 text and converted to UTF-16LE before they become row
 * values; a slot's save lies under "slot_N" and its header under "N". The store makers replace an
 * older file of the same name and read the cash back from the finished store. The path-based
 * operations open and close their own connection, so they share no state but the store file.
 */
#include "BenchWork.h"

#include "StoreWriter.h"
#include "encoding/ConvertText.h"
#include "operations/ReadSlot.h"
#include "save/SlotMove.h"
#include "system/Files.h"
#include "system/NewFile.h"

namespace quillmarch::bench {
namespace {

// A real save's text: slot 1 of the game's store when it is at hand, else the demo save.
std::string BaseSave() {
  const std::filesystem::path source = QUILLMARCH_SOURCE_DIR;
  const std::filesystem::path shared =
      source / ".." / "shared" / "fixtures" / "steam-save.localstorage";
  // A store that is there but has no slot_1 row falls through to the demo save as well.
  if (std::filesystem::exists(shared)) {
    for (const StoreRow& row : ReadAllRows(shared.string())) {
      if (row.key == "slot_1") return ConvertText(*row.value, "UTF-16LE", "UTF-8");
    }
  }
  return ReadSaveJson((source / "assets" / "demo" / "demo-save.json").string());
}

// In LIKE the underscore stands for any one character, so this would also match a key such as
// "slotX1"; "slot_3" does not match, as the last character must be 1.
constexpr const char* kSlotQuery = "select value from ItemTable where key like 'slot_1'";

// Runs one statement; the bench's own SQL, no outside input.
void Execute(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string SlotKey(int slot) { return "slot_" + std::to_string(slot); }

// The blob of `key`, copied out of SQLite as the least any command must.
std::string ReadRowBare(sqlite3* db, const std::string& key) {
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, "select value from ItemTable where key = ?", -1, &query, nullptr);
  // SQLITE_STATIC makes SQLite keep the pointer without a copy, so `key` must stay unchanged until
  // the statement is finalized.
  sqlite3_bind_text(query, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  std::string blob;
  // The column's memory belongs to the statement, so it is copied before the finalize below. A
  // missing row gives an empty string.
  if (sqlite3_step(query) == SQLITE_ROW)
    blob.assign(static_cast<const char*>(sqlite3_column_blob(query, 0)),
                static_cast<std::size_t>(sqlite3_column_bytes(query, 0)));
  sqlite3_finalize(query);
  return blob;
}

// Binds `bytes` into the row `key` (made where it is not there) and commits.
void PutRowBare(sqlite3* db, const std::string& key, const std::string& bytes) {
  // IMMEDIATE takes the write lock at the start instead of at the first change.
  Execute(db, "BEGIN IMMEDIATE");
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO ItemTable (key, value) VALUES (?, ?)", -1, &update,
                     nullptr);
  sqlite3_bind_text(update, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_blob64(update, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
  sqlite3_step(update);
  sqlite3_finalize(update);
  Execute(db, "COMMIT");
}

}  // namespace

std::string SaveOfSize(std::size_t bytes) {
  const std::string base = BaseSave();
  // Drops the last character, taken to be the object's closing brace, to add a member: {"a":1}
  // becomes {"a":1,"quillmarchPadding":[ and is closed again at the end.
  std::string text = base.substr(0, base.size() - 1) + ",\"quillmarchPadding\":[";
  bool first = true;
  // An ASCII character takes two bytes in UTF-16LE, hence the doubling: for 8 MiB the loop stops
  // once the text has 4,194,304 characters. Whole copies are added, so the result can overshoot by
  // nearly one base save; a small `bytes` leaves the array empty, which is still valid JSON.
  while (text.size() * 2 < bytes) {
    if (!first) text += ',';
    text += base;
    first = false;
  }
  return text + "]}";
}

BenchStore MakeBenchStore(const std::filesystem::path& folder, std::size_t bytes) {
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (std::to_string(bytes) + ".localstorage")).string();
  const std::string value = ConvertText(SaveOfSize(bytes), "UTF-8", "UTF-16LE");
  std::filesystem::remove(path);
  // The save, and its header as the game writes one beside every save (what `slots` reads).
  const std::string header =
      ConvertText(R"({"slot":1,"name":"Bench Games","cash":70000,"fans":1000,"currentWeek":100,)"
                  R"("date":"2026-12-16T10:00:00.000Z","gameVersion":"1.6.11","platform":"Win32"})",
                  "UTF-8", "UTF-16LE");
  CreateStore(path, {{"slot_1", value}, {"1", header}});
  // Kept as the store gives it, so that a benchmark can write the same text back after changing
  // the cash.
  const std::string cash = *ReadSlot({path, std::nullopt}, Slot::k1).values[kCashField];
  return {path, value.size(), cash};
}

Connection::Connection(const std::string& path) {
  // Without SQLITE_OPEN_CREATE a wrong path does not leave a new, empty store behind.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
}
// sqlite3_close refuses while a statement is still open, so users of a Connection finalize theirs
// before it goes out of scope.
Connection::~Connection() { sqlite3_close(db); }

std::size_t ReadBlobBare(sqlite3* db) {
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db, kSlotQuery, -1, &query, nullptr);
  std::size_t size = 0;
  while (sqlite3_step(query) == SQLITE_ROW) {
    // Touch the blob, so that SQLite reads every page of it.
    const auto* blob = static_cast<const volatile char*>(sqlite3_column_blob(query, 0));
    size = static_cast<std::size_t>(sqlite3_column_bytes(query, 0));
    // The volatile read cannot be optimised away. The check keeps size - 1 from wrapping round for
    // an empty blob.
    if (size > 0) (void)blob[size - 1];
  }
  sqlite3_finalize(query);
  return size;
}

std::string BlobOf(const std::string& path) {
  const Connection connection(path);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(connection.db, kSlotQuery, -1, &query, nullptr);
  sqlite3_step(query);
  std::string blob(static_cast<const char*>(sqlite3_column_blob(query, 0)),
                   static_cast<std::size_t>(sqlite3_column_bytes(query, 0)));
  sqlite3_finalize(query);
  return blob;
}

void WriteBlobBare(const std::string& path, const std::string& bytes) {
  const Connection connection(path);
  ReadBlobBare(connection.db);
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(connection.db, "UPDATE ItemTable SET value = ? WHERE key like 'slot_1'", -1,
                     &update, nullptr);
  sqlite3_bind_blob64(update, 1, bytes.data(), bytes.size(), SQLITE_STATIC);
  // With no BEGIN, the UPDATE is its own transaction and commits within this step.
  sqlite3_step(update);
  sqlite3_finalize(update);
}

BenchStore MakeCopyStore(const std::filesystem::path& folder, std::size_t bytes) {
  std::filesystem::create_directories(folder);
  const std::string path = (folder / ("copy-" + std::to_string(bytes) + ".localstorage")).string();
  const std::string first = SaveOfSize(bytes);
  std::string second = first;
  // Another save of the same size: one letter of the padding's key differs.
  second.replace(second.find("quillmarchPadding"), 17, "quillmarchPaddinh");
  const auto stored = [](const std::string& text) {
    return ConvertText(text, "UTF-8", "UTF-16LE");
  };
  const std::string date = "2026-12-16T10:00:00.000Z";
  std::filesystem::remove(path);
  // Each header is made from the same InSlot text as the save stored beside it, so the two rows of
  // a slot come from one source.
  CreateStore(path, {{"slot_1", stored(InSlot(first, Slot::k1))},
                     {"1", stored(HeaderForSave(InSlot(first, Slot::k1), date))},
                     {"slot_3", stored(InSlot(second, Slot::k3))},
                     {"3", stored(HeaderForSave(InSlot(second, Slot::k3), date))}});
  const std::string cash = *ReadSlot({path, std::nullopt}, Slot::k1).values[kCashField];
  return {path, stored(first).size(), cash};
}

int SourceSlot(bool round) { return round ? 3 : 1; }

void CopyBare(const std::string& path, int from, int to, const std::string& backup) {
  // The backup is taken before the connection opens, so it holds the store as it was before the
  // change.
  CopyFileWhole(path, backup);
  const Connection connection(path);
  // The blob read is a temporary that lives until PutRowBare returns, which its SQLITE_STATIC
  // binding needs. Only the save's row is written; the target's header row stays as it was.
  PutRowBare(connection.db, SlotKey(to), ReadRowBare(connection.db, SlotKey(from)));
}

BenchStore MakeGameShapeStore(const std::filesystem::path& folder, std::size_t bytes) {
  std::filesystem::create_directories(folder);
  const std::string path = (folder / ("game-" + std::to_string(bytes) + ".localstorage")).string();
  const std::string save = InSlot(SaveOfSize(bytes), Slot::k1);
  std::filesystem::remove(path);
  CreateStore(
      path,
      {{"slot_1", ConvertText(save, "UTF-8", "UTF-16LE")},
       {"1", ConvertText(HeaderForSave(save, "2026-12-16T10:00:00.000Z"), "UTF-8", "UTF-16LE")}});
  {
    // The game's browser engine keeps 1 KB pages: a big save spans four times as many.
    const Connection connection(path);
    // On a database that already has content, the new page size takes effect only when VACUUM
    // rebuilds the file, so the order of these two matters.
    Execute(connection.db, "PRAGMA page_size = 1024");
    Execute(connection.db, "VACUUM");
  }
  const std::string cash = *ReadSlot({path, std::nullopt}, Slot::k1).values[kCashField];
  return {path, ConvertText(save, "UTF-8", "UTF-16LE").size(), cash};
}

void EmptySlotBare(const std::string& path, int slot) {
  const Connection connection(path);
  // One statement removes both rows together: slot 2 gives IN ('slot_2', '2'). The keys are built
  // from an int, so they hold no quote to escape.
  const std::string sql = "DELETE FROM ItemTable WHERE key IN ('" + SlotKey(slot) + "', '" +
                          std::to_string(slot) + "')";
  Execute(connection.db, sql.c_str());
}

void ExportBare(const std::string& path, int from, const std::string& file) {
  std::string text;
  {
    // The inner block closes the store before the output file is begun; `text` is declared outside
    // it to outlive the connection.
    const Connection connection(path);
    text = ConvertText(ReadRowBare(connection.db, SlotKey(from)), "UTF-16LE", "UTF-8");
  }
  NewFile out(file);
  out.Write(text);
  out.Commit();
}

void ImportBare(const std::string& path, const std::string& file, int to,
                const std::string& backup) {
  // Reading and converting come first, so the backup and the store are touched only once the new
  // value is ready.
  const std::string value = ConvertText(*ReadWholeFile(file), "UTF-8", "UTF-16LE");
  CopyFileWhole(path, backup);
  const Connection connection(path);
  PutRowBare(connection.db, SlotKey(to), value);
}

}  // namespace quillmarch::bench
