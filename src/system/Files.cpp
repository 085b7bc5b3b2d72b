/*
 * Turns UTF-8 path texts into file-system paths, and reads, measures, replaces and copies files
 * through them. ReadPlainFile puts its own checks and messages around ReadWholeFile, which only
 * says that it failed. ReplaceFile and CopyFileWhole both write through a NewFile and commit last,
 * so an exception on the way drops the new file and leaves the old one as it was.
 */
#include "system/Files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Failure.h"
#include "system/NewFile.h"

namespace quillmarch {
namespace fs = std::filesystem;

fs::path PathFromUtf8(const std::string& utf8) {
  // The char8_t text tells the path that its bytes are UTF-8; plain char would be taken in the
  // system's own encoding.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const fs::path absolute = fs::absolute(PathFromUtf8(path), error);
  if (error) return path;
  // Works on the text alone: "/a/./b/../c" becomes "/a/c" without a look at the disk, so links
  // stay unresolved.
  return Utf8FromPath(absolute.lexically_normal());
}

std::string CanonicalPath(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(PathFromUtf8(AbsolutePath(path)), error);
  return error ? AbsolutePath(path) : Utf8FromPath(canonical);
}

std::string ThroughLinks(const std::string& path) {
  std::error_code error;
  // A path that cannot be looked at counts as no link and comes back unchanged.
  if (!fs::is_symlink(PathFromUtf8(path), error)) return path;
  const fs::path target = fs::weakly_canonical(PathFromUtf8(path), error);
  return error ? path : Utf8FromPath(target);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Opened at its end, so that tellg gives the size.
  std::ifstream file(PathFromUtf8(path), std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  // Made at the file's size and read into once: a text grown as it is read would be copied
  // as it grows and hold up to twice a big export's size.
  const std::streamoff size = file.tellg();
  std::string bytes;
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    file.seekg(0);
    file.read(bytes.data(), size);
    // A file that shrank meanwhile gives fewer bytes: 100 seen and 60 read leaves 60, with no
    // zeros behind them.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (file.bad()) return std::nullopt;
    // A short read leaves the end and fail flags set, and peek would then report the end without
    // looking again.
    file.clear();
  } else {
    file.seekg(0);
  }
  // Whatever is there beyond the size first seen (a file still growing, or one whose size the
  // system does not tell).
  std::ostringstream rest;
  if (file.peek() != std::ifstream::traits_type::eof()) rest << file.rdbuf();
  if (file.bad()) return std::nullopt;
  bytes += std::move(rest).str();
  return bytes;
}

std::string ReadPlainFile(const std::string& path, std::uint64_t largest) {
  const fs::path file = PathFromUtf8(path);
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  // Comes before the test of error, since a missing file may set that too and would lose its
  // plainer message.
  if (status.type() == fs::file_type::not_found)
    throw Failure("Cannot read \"" + path + "\": there is no such file");
  if (error)
    throw Failure(
        "Cannot read \"" + path + "\": " + error.message(),
        "(" + std::to_string(error.value()) + ") stat(" + path + ") - " + error.message());
  if (status.type() == fs::file_type::directory)
    throw Failure("\"" + path + "\" is a folder, not a file");
  if (status.type() != fs::file_type::regular)
    throw Failure("\"" + path + "\" is no plain file (a FIFO, a device or a socket): only a " +
                  "file is read");
  const std::uintmax_t size = fs::file_size(file, error);
  // A file of exactly `largest` bytes passes. Where the size cannot be told, the count after
  // reading decides.
  if (!error && size > largest)
    throw Failure("\"" + path + "\" holds " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(largest) + " this editor reads");
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) throw Failure("Cannot read \"" + path + "\"");
  // Grown since its size was seen: read no further than the limit allows.
  if (bytes->size() > largest)
    throw Failure("\"" + path + "\" holds more than the " + std::to_string(largest) +
                  " bytes this editor reads");
  // Moved out, since returning *bytes alone would copy the whole text.
  return std::move(*bytes);
}

std::optional<std::uint64_t> ReadableFileSize(const std::string& path) {
  const fs::path file = PathFromUtf8(path);
  std::error_code error;
  // The type is checked before the file is opened, because opening a FIFO could wait for a writer.
  // Opening it is the test of whether this process may read it.
  if (!fs::is_regular_file(file, error) || !std::ifstream(file, std::ios::binary))
    return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  NewFile file(path);
  file.Write(bytes);
  file.Commit();
}

void CopyFileWhole(const std::string& from, const std::string& to) {
  std::ifstream source(PathFromUtf8(from), std::ios::binary);
  if (!source) throw Failure("Cannot read \"" + from + "\"");
  NewFile file(to);
  std::string piece(1 << 20, '\0');  // a big save is copied without being held whole
  while (source) {
    source.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and ends the loop, yet its bytes still count: 2.5 MiB
    // goes over as 1, 1 and 0.5 MiB.
    file.Write(std::string_view(piece.data(), static_cast<std::size_t>(source.gcount())));
  }
  // The end of the file and a read error both end the loop; only bad tells them apart, and it must
  // be asked before Commit.
  if (source.bad()) throw Failure("Cannot read \"" + from + "\"");
  file.Commit();
}

}  // namespace quillmarch
