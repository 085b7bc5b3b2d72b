#pragma once

#include <string>
#include <string_view>

#include "editor/Environment.h"
#include "editor/StoreLocation.h"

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

}  // namespace quillmarch
