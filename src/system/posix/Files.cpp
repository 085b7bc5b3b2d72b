#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/Failure.h"
#include "system/Files.h"
#include "system/NewFile.h"

namespace quillmarch {
namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

// A failed call on the way to changing the player's file `path`: the message names that file
// and the reason in plain words; the call, its code and the file it was made on (a temporary
// one, maybe) go in the detail, as SQLite words its own: "(28) write(/x/1.quillmarch-new) -
// No space left on device".
[[noreturn]] void Fail(const std::string& path, std::string_view call, const std::string& on,
                       int error) {
  throw Failure("Cannot write \"" + path + "\": " + ErrorText(error),
                "(" + std::to_string(error) + ") " + std::string(call) + "(" + on + ") - " +
                    ErrorText(error));
}

}  // namespace

void SyncFolderOf(const std::string& path) {
  const std::string folder = PathFromUtf8(path).parent_path().string();
  const std::string name = folder.empty() ? "." : folder;
  const int folderFd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0)
    throw Failure("Cannot make the change to \"" + path + "\" last: " + ErrorText(errno),
                  "(" + std::to_string(errno) + ") open(" + name + ") - " + ErrorText(errno));
  const int synced = fsync(folderFd);
  const int error = errno;
  close(folderFd);
  // A file system that cannot flush a folder (EINVAL: some network and FUSE ones) keeps its
  // renames as it can; there is nothing more to do, and the change itself is whole.
  if (synced != 0 && error != EINVAL)
    throw Failure("Cannot make the change to \"" + path + "\" last: " + ErrorText(error),
                  "(" + std::to_string(error) + ") fsync(" + name + ") - " + ErrorText(error));
}

void MakeFoldersDurably(const std::string& folder) {
  const std::filesystem::path path = PathFromUtf8(folder);
  std::error_code error;
  if (path.empty() || std::filesystem::is_directory(path, error)) return;
  if (path.has_parent_path() && path.parent_path() != path)
    MakeFoldersDurably(Utf8FromPath(path.parent_path()));
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
    throw Failure("Cannot make the folder \"" + folder + "\": " + ErrorText(errno),
                  "(" + std::to_string(errno) + ") mkdir(" + folder + ") - " + ErrorText(errno));
  SyncFolderOf(folder);
}

std::string TemporaryOf(const std::string& path) { return ThroughLinks(path) + ".quillmarch-new"; }

void MoveIntoPlace(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) Fail(to, "rename", from, errno);
  SyncFolderOf(to);
}

void RemoveDurably(const std::string& path) {
  if (unlink(path.c_str()) != 0) {
    const int error = errno;
    if (error == ENOENT) return;
    throw Failure("Cannot remove \"" + path + "\": " + ErrorText(error),
                  "(" + std::to_string(error) + ") unlink(" + path + ") - " + ErrorText(error));
  }
  SyncFolderOf(path);
}

struct NewFile::Handle {
  int fd = -1;
};

NewFile::NewFile(const std::string& path)
    : path_(ThroughLinks(path)), temporary_(TemporaryOf(path_)), handle_(new Handle) {
  handle_->fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle_->fd < 0) Fail(path_, "open", temporary_, errno);
  // A file that is replaced keeps its permissions.
  struct stat old {};
  if (stat(path_.c_str(), &old) == 0) fchmod(handle_->fd, old.st_mode & 07777);
}

NewFile::~NewFile() {
  if (handle_->fd >= 0) close(handle_->fd);
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(temporary_), ignored);
  }
}

void NewFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t step = write(handle_->fd, bytes.data(), bytes.size());
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) Fail(path_, "write", temporary_, errno);
    bytes.remove_prefix(static_cast<std::size_t>(step));
  }
}

void NewFile::Commit() {
  if (fsync(handle_->fd) != 0) Fail(path_, "fsync", temporary_, errno);
  const int closed = close(handle_->fd);
  handle_->fd = -1;
  if (closed != 0) Fail(path_, "close", temporary_, errno);
  // The rename itself lasts once the folder is flushed.
  MoveIntoPlace(temporary_, path_);
  committed_ = true;
}

bool CanReplace(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

bool CanCreateIn(const std::string& folder) {
  return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace quillmarch
