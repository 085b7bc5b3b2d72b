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

}  // namespace quillmarch::bench
