#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quillmarch {

// Where a store lies: the local-storage file and, for the Steam build, the Steam Cloud folder
// that keeps copies of its values.
struct StoreLocation {
  StoreLocation() = default;
  StoreLocation(std::string store, std::optional<std::string> cloud = std::nullopt,
                std::optional<std::string> note = std::nullopt)
      : storePath(std::move(store)), cloudFolder(std::move(cloud)), cloudNote(std::move(note)) {}

  std::string storePath;
  std::optional<std::string> cloudFolder;
  // What the player is told about the pairing of a store named by hand (see NamedStore).
  std::optional<std::string> cloudNote;

  friend bool operator==(const StoreLocation&, const StoreLocation&) = default;
};

}  // namespace quillmarch
