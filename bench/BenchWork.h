// What both benchmarks measure against: stores with saves of a given size, and the bare
// SQLite work of a Read and a Write, which no editor can do with less.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillmarch::bench {

// A valid save whose stored value is at least `bytes` long: the game's own save (or the demo
// save) with copies of itself in an extra array member.
std::string SaveOfSize(std::size_t bytes);

struct BenchStore {
  std::string path;
  std::size_t valueSize;
  std::string cash;  // as the save holds it
};
// A store in `folder` holding such a save in slot 1.
BenchStore MakeBenchStore(const std::filesystem::path& folder, std::size_t bytes);

struct Connection {
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* db = nullptr;
};

// Bare SQLite: read the slot's blob whole; gives its size.
std::size_t ReadBlobBare(sqlite3* db);
// The slot's blob, copied.
std::string BlobOf(const std::string& path);
// Bare SQLite: the read, then one UPDATE that binds `bytes`.
void WriteBlobBare(const std::string& path, const std::string& bytes);

// A store like MakeBenchStore's with a second company in slot 3 (the same save with another
// cash), so that copies and imports into slot 2 alternate between two saves and always change
// it. Slot 2 is filled by the first copy.
BenchStore MakeCopyStore(const std::filesystem::path& folder, std::size_t bytes);
// A store of the game's own shape: 1 KB pages, one save (slot 1, with its header) of the size.
BenchStore MakeGameShapeStore(const std::filesystem::path& folder, std::size_t bytes);
// Removes slot `slot`'s save and header rows, as an empty slot has none.
void EmptySlotBare(const std::string& path, int slot);
// The slot a copy or import of round `round` takes its save from: 1, then 3.
int SourceSlot(bool round);

// The least a copy of one slot into another can do: the backup every change takes (the store
// file copied to `backup`, flushed), the source's blob read and bound into the target's row,
// one commit.
void CopyBare(const std::string& path, int from, int to, const std::string& backup);
// The least an export can do: the blob read, converted to UTF-8 and written to `file` whole
// (a new file flushed, then renamed into place).
void ExportBare(const std::string& path, int from, const std::string& file);
// The least an import can do: the file read whole and converted to the store's UTF-16LE, the
// backup copy of the store, the value bound into the target's row, one commit.
void ImportBare(const std::string& path, const std::string& file, int to,
                const std::string& backup);

}  // namespace quillmarch::bench
