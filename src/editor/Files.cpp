/*
 * Reads, replaces and copies whole files whose names are held as UTF-8 strings. ReplaceFile and
 * CopyFileWhole both build a NewFile, write to it and commit it, in that order, so the target name
 * shows either the old contents or the complete new ones. A Failure thrown on the way unwinds
 * through the NewFile destructor, which removes the temporary.
 */
#include "editor/Files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Failure.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quillmarch {
namespace {

namespace fs = std::filesystem;

std::string ErrorText(int error) { return std::generic_category().message(error); }

}  // namespace

// Goes through u8string because a path built from a plain char string would be read in the system
// code page on Windows.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(PathOf(path), std::ios::binary);
  // A file that cannot be opened gives nullopt, while an empty one gives an empty string:
  // inserting no characters marks only `bytes` as failed, and `file` is what gets tested.
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return std::move(bytes).str();
}

namespace {

// A new file beside `path` that takes its place only when it is complete: written, flushed
// to the disk and renamed over it. One that is not committed is removed.
class NewFile {
 public:
  explicit NewFile(std::string path)
      : path_(std::move(path)), temporary_(path_ + ".quillmarch-new") {
#ifdef _WIN32
    file_.open(PathOf(temporary_), std::ios::binary | std::ios::trunc);
    if (!file_) throw Failure("Cannot write \"" + temporary_ + "\"");
#else
    // O_TRUNC clears a temporary left by an interrupted run.
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) throw Failure("Cannot write \"" + temporary_ + "\": " + ErrorText(errno));
    // A file that is replaced keeps its permissions.
    struct stat old {};
    // The mode given to open is narrowed by the umask and ignored for an existing temporary, so
    // the old mode is set explicitly. Without an old file, stat fails and the mode stays as open
    // left it.
    if (stat(path_.c_str(), &old) == 0) fchmod(fd_, old.st_mode & 07777);
#endif
  }
  ~NewFile() {
#ifdef _WIN32
    if (file_.is_open()) file_.close();
#else
    if (fd_ >= 0) close(fd_);
#endif
    if (!committed_) {
      std::error_code ignored;
      fs::remove(PathOf(temporary_), ignored);
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void Write(std::string_view bytes) {
#ifdef _WIN32
    file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file_) throw Failure("Cannot write \"" + temporary_ + "\"");
#else
    // write may take fewer bytes than offered: of 10 bytes it may take 4, and the next round
    // offers the other 6. EINTR means nothing was written, so the same bytes are offered again.
    while (!bytes.empty()) {
      const ssize_t step = write(fd_, bytes.data(), bytes.size());
      if (step < 0 && errno == EINTR) continue;
      if (step < 0) Fail(errno);
      bytes.remove_prefix(static_cast<std::size_t>(step));
    }
#endif
  }

  void Commit() {
#ifdef _WIN32
    // Closing flushes the stream's buffer, and a failure there shows in `file_`, so it comes
    // before the test and the move.
    file_.close();
    if (!file_ || !MoveFileExW(PathOf(temporary_).c_str(), PathOf(path_).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      throw Failure("Cannot replace \"" + path_ + "\"");
#else
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (fsync(fd_) != 0) Fail(errno);
    const int closed = close(fd_);
    // Cleared before the result is checked, so that the destructor does not close the same
    // descriptor number twice.
    fd_ = -1;
    if (closed != 0) Fail(errno);
    if (rename(temporary_.c_str(), path_.c_str()) != 0) Fail(errno);
    // The rename itself lasts once the folder is flushed.
    const std::string folder = PathOf(path_).parent_path().string();
    const int folderFd =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
      fsync(folderFd);
      close(folderFd);
    }
#endif
    committed_ = true;
  }

 private:
  [[noreturn]] void Fail(int error) const {
    throw Failure("Cannot write \"" + path_ + "\": " + ErrorText(error));
  }

  std::string path_;
  std::string temporary_;
#ifdef _WIN32
  std::ofstream file_;
#else
  int fd_ = -1;
#endif
  bool committed_ = false;
};

}  // namespace

void ReplaceFile(const std::string& path, std::string_view bytes) {
  NewFile file(path);
  file.Write(bytes);
  file.Commit();
}

void CopyFileWhole(const std::string& from, const std::string& to) {
  std::ifstream source(PathOf(from), std::ios::binary);
  if (!source) throw Failure("Cannot read \"" + from + "\"");
  NewFile file(to);
  std::string piece(1 << 20, '\0');  // a big save is copied without being held whole
  while (source) {
    source.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and ends the loop, yet its bytes still count: 2.5 MiB
    // arrives as 1, 1 and 0.5 MiB. gcount gives the real length each time.
    file.Write(std::string_view(piece.data(), static_cast<std::size_t>(source.gcount())));
  }
  if (source.bad()) throw Failure("Cannot read \"" + from + "\"");
  file.Commit();
}

#ifdef _WIN32
bool CanReplace(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(PathOf(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, read-only included, so it is tested first; a
  // missing file thus counts as replaceable.
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}
// A folder's read-only attribute says nothing about new files on Windows; the write itself
// reports a folder that refuses them.
bool CanCreateIn(const std::string&) { return true; }
#else
bool CanReplace(const std::string& path) { return access(path.c_str(), W_OK) == 0; }
bool CanCreateIn(const std::string& folder) {
  return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}
#endif

}  // namespace quillmarch
