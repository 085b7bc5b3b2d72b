/*
 * Looks up variables from a table filled beforehand and builds paths in the form of a named
 * system, not of the running one. ReadVariables must have filled the table before Get and Home can
 * answer from it; DocumentsFolder then joins onto Home's answer and checks the result on the real
 * disk.
 */
#include "system/Environment.h"

#include <algorithm>
#include <filesystem>

#include "system/Files.h"

namespace quillmarch {
std::optional<std::string> Environment::Get(std::string_view name) const {
  const auto found = variables.find(name);
  if (found == variables.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Environment::Home() const {
  return Get(system == HostSystem::kWindows ? "USERPROFILE" : "HOME");
}

void Environment::ReadVariables() {
  for (const std::string_view name : kVariables) {
    if (std::optional<std::string> value = ReadVariable(name)) variables.emplace(name, *value);
  }
}

std::string NativeSeparators(HostSystem system, std::string path) {
  if (system == HostSystem::kWindows) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string JoinPath(HostSystem system, std::string base,
                     std::initializer_list<std::string_view> parts) {
  const char separator = system == HostSystem::kWindows ? '\\' : '/';
  for (const std::string_view part : parts) {
    // A separator goes in only where the base does not end in one: "/home/a" and "/home/a/" both
    // give "/home/a/Documents".
    if (base.empty() || base.back() != separator) base += separator;
    base += part;
  }
  return NativeSeparators(system, std::move(base));
}

std::string DocumentsFolder(const Environment& environment) {
  const std::optional<std::string> home = environment.Home();
  if (!home) return ".";
  const std::string documents = JoinPath(environment.system, *home, {"Documents"});
  // With an error code a failed check does not throw; it counts as no Documents folder.
  std::error_code error;
  return std::filesystem::is_directory(PathFromUtf8(documents), error) ? documents : *home;
}

}  // namespace quillmarch
