/*
 * Fills an Environment from the running Windows process: Steam's folder from the registry, the
 * variables through ReadVariable. Both arrive as wide text and become UTF-8 by way of a path.
 */
#include <windows.h>

#include "system/Environment.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

// Steam's folder as the registry names it: HKEY_CURRENT_USER\Software\Valve\Steam, SteamPath.
std::optional<std::string> SteamPathSetting() {
  wchar_t value[MAX_PATH * 4];
  // Counted in bytes, not characters, as RegGetValueW expects; a value too long for the buffer
  // fails and counts as no setting.
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath", RRF_RT_REG_SZ,
                   nullptr, value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return Utf8FromPath(std::filesystem::path(value));
}

}  // namespace

Environment Environment::Current() {
  Environment environment;
  environment.system = HostSystem::kWindows;
  environment.steamPathSetting = SteamPathSetting();
  environment.ReadVariables();
  return environment;
}

std::optional<std::string> ReadVariable(std::string_view name) {
  const std::wstring wide = PathFromUtf8(std::string(name)).wstring();
  // This call counts the closing zero and the next one does not: "C:\x" gives 5, then 4, and the
  // resize drops the zero.
  const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  value.resize(length);
  return Utf8FromPath(std::filesystem::path(value));
}

}  // namespace quillmarch
