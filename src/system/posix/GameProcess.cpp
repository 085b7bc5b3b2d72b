#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/Failure.h"
#include "system/Files.h"
#include "system/GameProcess.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;

// The editor's own programs, "quillmarch" and "quillmarch-cli", hold the store open only
// while a command runs: another one is busy, the game is not running.
constexpr std::string_view kOwnProgramName = "quillmarch";

// Whether `pid` names a process: /proc holds other entries too.
bool IsProcessId(const std::string& pid) {
  return !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
}

// Whether the process has `store` open, by the links in its /proc/<pid>/fd.
bool HoldsOpen(const fs::path& process, const fs::path& store) {
  std::error_code unreadable;  // other users' processes, or one that has just ended
  for (const fs::directory_entry& fd : fs::directory_iterator(process / "fd", unreadable)) {
    std::error_code gone;
    if (fs::read_symlink(fd.path(), gone) == store) return true;
  }
  return false;
}

// Whether a process of this name (/proc's comm, cut at 15 bytes) is the game: its NW.js
// runtime, named for the game ("Game Dev Tycoon") or as NW.js names itself ("nw"), or the
// game run through Wine or Proton, whose processes carry the Windows program's name
// ("GameDevTycoon.e") or Wine's own. A name that is none of these is another program.
bool IsTheGame(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.find("tycoon") != std::string::npos || name == "nw" || name.starts_with("wine") ||
         name.ends_with(".exe") || name.ends_with(".e") || name.starts_with("proton");
}

}  // namespace

// Linux looks through /proc; where there is none (macOS), nothing is checked.
void CheckGameClosed(const std::string& storePath) {
  std::error_code error;
  const fs::path store = fs::canonical(PathFromUtf8(storePath), error);
  if (error) return;  // the store's own open reports a missing file
  const std::string self = std::to_string(getpid());
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (!IsProcessId(pid) || pid == self || !HoldsOpen(process.path(), store)) continue;
    std::string name;
    std::getline(std::ifstream(process.path() / "comm"), name);
    if (name.starts_with(kOwnProgramName))
      throw Failure("Another Quillmarch (process " + pid +
                    ") is using the store. Wait until it is done, then try again.");
    const std::string holder = "process " + pid + (name.empty() ? "" : " (" + name + ")");
    if (IsTheGame(name)) throw Failure(GameIsRunningMessage(holder));
    throw Failure(StoreHeldMessage("Another program, " + holder + ","));
  }
}

}  // namespace quillmarch
