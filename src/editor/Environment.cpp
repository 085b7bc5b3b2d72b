/*
 * Takes a snapshot of the host that path lookups work from. Current fixes the system at compile
 * time and copies the listed variables once; Get and Home then consult only that copy, so a later
 * change to the process environment is not seen.
 */
#include "editor/Environment.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillmarch {
namespace {

// The variables the editor reads.
constexpr std::string_view kVariables[] = {"HOME", "USERPROFILE", "LOCALAPPDATA", "XDG_CONFIG_HOME",
                                           "XDG_DATA_HOME"};

#ifdef _WIN32
std::optional<std::string> SteamPathSetting() {
  char value[MAX_PATH * 4];
  DWORD size = sizeof value;
  // RRF_RT_REG_SZ accepts only a string value, and RegGetValueA terminates it, so the buffer can
  // be read as a C string. A missing or too long value gives none.
  if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Valve\\Steam", "SteamPath", RRF_RT_REG_SZ, nullptr,
                   value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(value);
}
#endif

}  // namespace

std::optional<std::string> Environment::Get(std::string_view name) const {
  const auto found = variables.find(name);
  if (found == variables.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Environment::Home() const {
  return Get(system == HostSystem::kWindows ? "USERPROFILE" : "HOME");
}

Environment Environment::Current() {
  Environment environment;
#if defined(_WIN32)
  environment.system = HostSystem::kWindows;
  environment.steamPathSetting = SteamPathSetting();
#elif defined(__APPLE__)
  environment.system = HostSystem::kMacOs;
#endif
  for (const std::string_view name : kVariables) {
    if (const char* value = std::getenv(std::string(name).c_str()))
      environment.variables.emplace(name, value);
  }
  return environment;
}

std::string JoinPath(HostSystem system, std::string base,
                     std::initializer_list<std::string_view> parts) {
  const char separator = system == HostSystem::kWindows ? '\\' : '/';
  for (const std::string_view part : parts) {
    // A base that already ends in the separator gets no second one, but an empty base gets a
    // leading one: "" and "a" give "/a" on Linux.
    if (base.empty() || base.back() != separator) base += separator;
    base += part;
  }
  return base;
}

}  // namespace quillmarch
