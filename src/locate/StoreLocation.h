#pragma once

#include <optional>
#include <string>

namespace quillmarch {

// Where a store lies: the local-storage file and, for the Steam build, the Steam Cloud folder
// that keeps copies of its values.
struct StoreLocation {
  std::string storePath;
  std::optional<std::string> cloudFolder;

  friend bool operator==(const StoreLocation&, const StoreLocation&) = default;
};

}  // namespace quillmarch
