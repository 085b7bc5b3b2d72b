#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmarch {

// Paths are UTF-8 text, whatever the system's own encoding of file names.
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// A path as every comparison, backup and put-back uses it: absolute (a relative one is taken
// from the current folder) and normal (no ".", "..", or doubled separator). Decided once, where
// a location is made, so that two names of one file never compare as two files.
std::string AbsolutePath(const std::string& path);
// The same file however it is reached: links resolved where the path exists, as far as it does.
std::string CanonicalPath(const std::string& path);

// The file a path names, through any symbolic links it is (a link's target, as far as the
// links go); the path itself where it is none.
std::string ThroughLinks(const std::string& path);
// A whole file's bytes; none when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// A plain file's bytes, read whole, refused before a byte is read where the path is a folder,
// is no plain file (a FIFO, which would wait for a writer for ever, or a device such as
// /dev/zero, which never ends), or holds more than `largest` bytes. Throws Failure naming the
// file and what it is; the call and its code go in the detail.
std::string ReadPlainFile(const std::string& path, std::uint64_t largest);
// The size of a file this process can read; none when it does not exist, is no plain file or
// cannot be read. Reads none of it.
std::optional<std::uint64_t> ReadableFileSize(const std::string& path);
// Replaces a file whole or not at all: the bytes go to a new file in the same folder, are
// flushed to the disk, and that file is renamed over the old one. A symbolic link is written
// through: its target is replaced, the link stays. Throws Failure.
void ReplaceFile(const std::string& path, std::string_view bytes);
// Copies a file over another (or to a new one) the same way, a piece at a time.
void CopyFileWhole(const std::string& from, const std::string& to);
// Renames a file or folder to a name that is not taken, and makes the rename last (the folder
// that holds it flushed; write-through on Windows). Throws Failure.
void MoveIntoPlace(const std::string& from, const std::string& to);
// Removes a file and makes the removal last; a file that is not there is no failure.
void RemoveDurably(const std::string& path);
// Makes the last rename, creation or removal of `path` last across a power cut: the folder that
// holds it flushed to the disk (Windows writes a rename through when it is made). Throws
// Failure where the flush fails.
void SyncFolderOf(const std::string& path);
// Makes `folder` and every folder above it that is missing, each one's making made last (the
// folder that holds it flushed), so that a file put in it later is not lost with its folder.
// Throws Failure naming the folder that cannot be made and why.
void MakeFoldersDurably(const std::string& folder);
// The temporary file a replacement writes beside `path` before it takes its place: a change
// cut short may leave one, which the next command removes.
std::string TemporaryOf(const std::string& path);
// Whether this process may change the file.
bool CanReplace(const std::string& path);
// Whether this process may make new files in the folder (a replaced file is a new file
// renamed, and the store's journal is a new file beside it).
bool CanCreateIn(const std::string& folder);

}  // namespace quillmarch
