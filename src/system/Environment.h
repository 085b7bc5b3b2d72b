#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillmarch {

enum class HostSystem { kLinux, kWindows, kMacOs };

// What the editor asks of the system it runs on to find the game's files and keep its
// backups: which system, its environment variables, and on Windows where Steam is. The
// programs take the running system's; tests build their own around throw-away folders.
struct Environment {
  HostSystem system = HostSystem::kLinux;
  std::map<std::string, std::string, std::less<>> variables;
  std::optional<std::string> steamPathSetting;  // Windows: Steam's SteamPath registry value

  // A variable that is set and not empty.
  std::optional<std::string> Get(std::string_view name) const;
  // The user's home folder (HOME; USERPROFILE on Windows).
  std::optional<std::string> Home() const;

  // The running system's: its kind, its variables, on Windows Steam's setting.
  static Environment Current();

 private:
  // Reads the variables the editor uses (kVariables) from the running process.
  void ReadVariables();
};

// The variables the editor reads.
inline constexpr std::string_view kVariables[] = {"HOME", "USERPROFILE", "LOCALAPPDATA",
                                                  "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

// One variable of the running process, as UTF-8; none where it is not set.
std::optional<std::string> ReadVariable(std::string_view name);

// `base` and the parts joined by the system's separator.
// Windows takes '/' as a separator too, and Steam writes its SteamPath setting with them
// ("c:/program files (x86)/steam"); every path the editor shows there has '\\' only.
std::string NativeSeparators(HostSystem system, std::string path);
// `base` and `parts` joined with the system's separator, in its own form (above).
std::string JoinPath(HostSystem system, std::string base,
                     std::initializer_list<std::string_view> parts);

// Where the player keeps their own files, for a file dialog to start in: the home folder's
// Documents where it is there, else the home folder; the current folder without a home.
std::string DocumentsFolder(const Environment& environment);

}  // namespace quillmarch
