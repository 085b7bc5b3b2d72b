#include "Processes.h"

#include <filesystem>
#include <fstream>

namespace quillmarch::test {

// Windows has no rights to drop: the work runs here, and a file's read-only mark refuses it.
std::string RunUnprivileged(const std::function<std::string()>& work) { return work(); }

std::optional<std::string> PermissionsDoNotHold() {
  namespace fs = std::filesystem;
  const fs::path probe = fs::temp_directory_path() / "quillmarch-read-only-probe";
  std::ofstream(probe) << "x";
  fs::permissions(probe, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const bool refused = !std::ofstream(probe, std::ios::app);
  fs::permissions(probe, fs::perms::owner_write, fs::perm_options::add);
  std::error_code ignored;
  fs::remove(probe, ignored);
  if (refused) return std::nullopt;
  return "a read-only file takes writes here (Wine runs as root): the fault cannot be made";
}

}  // namespace quillmarch::test
