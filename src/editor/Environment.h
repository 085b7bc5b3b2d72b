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

  static Environment Current();
};

// `base` and the parts joined by the system's separator.
std::string JoinPath(HostSystem system, std::string base,
                     std::initializer_list<std::string_view> parts);

}  // namespace quillmarch
