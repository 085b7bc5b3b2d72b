#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmarch {

// One row of a local-storage store: key and value bytes (none for NULL).
struct StoreRow {
  std::string key;
  std::optional<std::string> value;
};

// Creates a local-storage store as the game's browser engine lays it out: one table
// ItemTable(key, value BLOB) in a UTF-16 database. Fails with std::runtime_error.
void CreateStore(const std::string& path, const std::vector<StoreRow>& rows);

// Every row of a store, in rowid order, its value as stored.
std::vector<StoreRow> ReadAllRows(const std::string& path);

// A whole file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// A save's JSON text from a file, without the line break an editor leaves at its end.
std::string ReadSaveJson(const std::string& path);

}  // namespace quillmarch
