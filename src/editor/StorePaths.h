#pragma once

#include <string>
#include <string_view>

#include "editor/StoreLocation.h"

namespace quillmarch {

// Replaces each %NAME% by the variable's value; a reference to an unset variable stays as
// written, as Windows does.
std::string ExpandEnvString(std::string_view text);

// The game's own store and the browser's store of the online edition under `baseFolder`
// (the user's local application-data folder).
std::string OfflineStorePath(const std::string& baseFolder);
std::string OnlineStorePath(const std::string& baseFolder);

// The two stores the editor knows by name: the game's own and the online edition's.
enum class StoreSource { kOffline, kOnline };

// Where the source's store lies on this computer.
StoreLocation LocateStore(StoreSource source);

}  // namespace quillmarch
