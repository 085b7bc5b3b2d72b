#include <cstdlib>

#include "system/Environment.h"

namespace quillmarch {

// Linux and macOS; what is not macOS counts as Linux (the Linux layout serves other Unixes).
Environment Environment::Current() {
  Environment environment;
#if defined(__APPLE__)
  environment.system = HostSystem::kMacOs;
#endif
  environment.ReadVariables();
  return environment;
}

std::optional<std::string> ReadVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace quillmarch
