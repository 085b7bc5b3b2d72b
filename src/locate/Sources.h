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

// A store the player names by its path (My Path, --path, --to-path), made absolute and normal
// here, once. It gets a Steam Cloud folder only where it is the store a Steam install on this
// computer uses (PairWithCloud); a store that looks like a Steam build's elsewhere stands alone,
// and its `cloudNote` says so.
StoreLocation NamedStore(const std::string& path, const Environment& environment);

// The notes on a store named by hand: a Steam build's store in its place without a cloud
// folder, and one kept elsewhere.
inline constexpr std::string_view kNoCloudFolderNote =
    "No Steam Cloud folder was found for this store: the Steam build may load its cloud copy "
    "instead.";
inline constexpr std::string_view kCloudOfNoStoreNote =
    "No Steam Cloud folder belongs to this store: it is not where a Steam install on this "
    "computer keeps the game's store, so only this file is read and changed.";

}  // namespace quillmarch
