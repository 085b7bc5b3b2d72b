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

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(PathOf(path), std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return std::move(bytes).str();
}

#ifdef _WIN32
void ReplaceFile(const std::string& path, std::string_view bytes) {
  const fs::path target = PathOf(path);
  fs::path temporary = target;
  temporary += L".quillmarch-new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    if (!file) throw Failure("Cannot write \"" + path + ".quillmarch-new\"");
  }
  if (!MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fs::remove(temporary);
    throw Failure("Cannot replace \"" + path + "\"");
  }
}

bool CanReplace(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(PathOf(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}
#else
void ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".quillmarch-new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw Failure("Cannot write \"" + temporary + "\": " + ErrorText(errno));
  // A file that is replaced keeps its permissions.
  struct stat old {};
  if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
  std::size_t written = 0;
  int error = 0;
  while (written < bytes.size()) {
    const ssize_t step = write(fd, bytes.data() + written, bytes.size() - written);
    if (step < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(step);
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    throw Failure("Cannot write \"" + path + "\": " + ErrorText(error));
  }
  // The rename itself lasts once the folder is flushed.
  const std::string folder = PathOf(path).parent_path().string();
  const int folderFd =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
}

bool CanReplace(const std::string& path) { return access(path.c_str(), W_OK) == 0; }
#endif

}  // namespace quillmarch
