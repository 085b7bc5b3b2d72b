#include "editor/GameProcess.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/Failure.h"
#include "editor/Files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillmarch {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void GameIsRunning(const std::string& holder) {
  throw Failure("The game is running: " + holder +
                " holds its save store open, and would overwrite any change when it next saves. "
                "Close the game first, then try again.");
}

// The editor's own programs, "quillmarch" and "quillmarch-cli", hold the store open only
// while a command runs: another one is busy, the game is not running.
constexpr std::string_view kOwnProgramName = "quillmarch";

[[maybe_unused]] [[noreturn]] void QuillmarchIsBusy(const std::string& pid) {
  throw Failure("Another Quillmarch (process " + pid +
                ") is using the store. Wait until it is done, then try again.");
}

}  // namespace

void CheckGameClosed(const std::string& storePath) {
#if defined(_WIN32)
  const HANDLE file = CreateFileW(PathOf(storePath).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_SHARING_VIOLATION) GameIsRunning("another program");
    return;
  }
  CloseHandle(file);
#elif defined(__linux__)
  std::error_code error;
  const fs::path store = fs::canonical(PathOf(storePath), error);
  if (error) return;  // the store's own open reports a missing file
  const std::string self = std::to_string(getpid());
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
      continue;
    std::error_code unreadable;  // other users' processes, or one that has just ended
    for (const fs::directory_entry& fd :
         fs::directory_iterator(process.path() / "fd", unreadable)) {
      std::error_code gone;
      if (fs::read_symlink(fd.path(), gone) != store) continue;
      std::string name;
      std::getline(std::ifstream(process.path() / "comm"), name);
      if (name.starts_with(kOwnProgramName)) QuillmarchIsBusy(pid);
      GameIsRunning("process " + pid + (name.empty() ? "" : " (" + name + ")"));
    }
  }
#else
  (void)storePath;
#endif
}

}  // namespace quillmarch
