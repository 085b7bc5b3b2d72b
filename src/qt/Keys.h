#pragma once

#include <QKeyEvent>
#include <optional>

namespace quillmarch::qt {

// The character a key press types, for the presenter's key filters. Windows delivers
// Ctrl+letter to an edit box as a control character; so do we. Editing keys (arrows, Delete,
// Tab, Enter, Escape) type no character.
std::optional<char32_t> TypedCharacter(const QKeyEvent& key);

}  // namespace quillmarch::qt
