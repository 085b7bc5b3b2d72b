#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Failure.h"
#include "locate/StoreLocation.h"
#include "system/Environment.h"

namespace quillmarch {

// The folder names the game's builds keep their data under: the Steam build's and the others'.
inline constexpr std::string_view kSteamBuildFolder = "Game Dev Tycoon - Steam";
inline constexpr std::string_view kClassicBuildFolder = "Game Dev Tycoon";
// The game's Steam app id: its cloud folder and its Proton prefix are named by it.
inline constexpr std::string_view kSteamAppId = "239820";

// No store where the editor looks on its own. Its message says where it looked; each front end
// adds the way out in its own words (My Path in the window, --path on the command line).
class StoreNotFound : public Failure {
 public:
  using Failure::Failure;
  // The message with `wayOut` after it, on the message's last line or a line of its own.
  std::string With(std::string_view wayOut) const;
};

struct StorePlace {
  std::string path;
  bool exists = false;
};

// What the finder found: every place it looked at, in order, and the store the Offline source
// uses (the one saved last) with its Steam Cloud folder.
struct StoreSearch {
  std::vector<StorePlace> places;
  std::optional<StoreLocation> found;
};

// Whether the store lies in a "Local Storage" folder under a folder named as the Steam build's:
// it looks like a Steam build's store, wherever it is kept.
bool IsSteamBuildStore(const std::string& storePath);

// The Steam folders of this system that exist, each once however it is reached.
std::vector<std::string> FindSteamRoots(const Environment& environment);
// The library folders a Steam folder's steamapps/libraryfolders.vdf lists.
std::vector<std::string> ParseLibraryFolders(std::string_view vdf);
// The places where this system's builds of the game keep their store, in the order looked at.
std::vector<std::string> StorePlaces(const Environment& environment);
// The Steam Cloud folder of the game under the Steam folders: with several accounts, the one
// whose cloud "general" was written last. None where there is none.
std::optional<std::string> FindCloudFolder(const std::vector<std::string>& steamRoots,
                                           HostSystem system);

// Where a store lies among the places the game keeps it: `steamPlace` where it is the store the
// Steam build of a Steam install on this computer uses, with that install's Steam Cloud folder
// (none where none is found). A store anywhere else has no cloud folder.
struct CloudPairing {
  bool steamPlace = false;
  std::optional<std::string> cloudFolder;
};
CloudPairing PairWithCloud(const std::string& storePath, const Environment& environment);

StoreSearch FindGameStore(const Environment& environment);

// The game's store, or a failure that lists the places looked in.
StoreLocation GameStoreOrFail(const Environment& environment);
// The store a search found, or that failure.
StoreLocation FoundOrFail(const StoreSearch& search);

}  // namespace quillmarch
