#pragma once

#include <string>

namespace quillmarch {

// Fails, asking the player to close the game, when another process holds the store open: a
// running game writes its store again when it next saves, over any edit. Linux looks through
// /proc; Windows tries to open the file without sharing. Elsewhere nothing is checked.
void CheckGameClosed(const std::string& storePath);

// The message when `holder` (a process) is the game, holding its store open.
inline std::string GameIsRunningMessage(const std::string& holder) {
  return "The game is running: " + holder +
         " holds its save store open, and would overwrite any change when it next saves. "
         "Close the game first, then try again.";
}
// The message when another program (a database browser, a backup tool), or a holder that
// cannot be named (Windows tells no holder), holds the store open.
inline std::string StoreHeldMessage(const std::string& holder) {
  return holder + " holds the game's save store open, and may change it while Quillmarch does. " +
         "Close it (or the game, where it is the game) first, then try again.";
}

}  // namespace quillmarch
