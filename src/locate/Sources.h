#pragma once

#include <string>
#include <string_view>

#include "locate/StoreLocation.h"
#include "system/Environment.h"

namespace quillmarch {

// The browser's store of the online edition under `baseFolder` (the user's local
// application-data folder).
std::string OnlineStorePath(HostSystem system, const std::string& baseFolder);

// The two stores the editor knows by name: the game's own and the online edition's.
enum class StoreSource { kOffline, kOnline };

// Where the source's store lies on this computer: the game's own wherever this install keeps
// it (the one saved last), the online edition's in the local application-data folder.
// Fails, naming the places looked in, where there is none.
StoreLocation LocateStore(StoreSource source, const Environment& environment);

// A store the player names by its path (My Path, --path). A Steam build's store gets its
// Steam Cloud folder, found as for the Offline source.
StoreLocation NamedStore(const std::string& path, const Environment& environment);

// Said where a store named by hand is a Steam build's and no Steam Cloud folder was found.
inline constexpr std::string_view kNoCloudFolderNote =
    "No Steam Cloud folder was found for this store: the Steam build may load its cloud copy "
    "instead.";
// Whether the note above applies to a store named by hand.
bool LacksCloudFolder(const StoreLocation& location);

}  // namespace quillmarch
