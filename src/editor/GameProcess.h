#pragma once

#include <string>

namespace quillmarch {

// Fails, asking the player to close the game, when another process holds the store open: a
// running game writes its store again when it next saves, over any edit. Linux looks through
// /proc; Windows tries to open the file without sharing. Elsewhere nothing is checked.
void CheckGameClosed(const std::string& storePath);

}  // namespace quillmarch
