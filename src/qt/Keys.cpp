/*
 * Works out which character a key press types, testing control letters first, then Backspace, then
 * the editing keys, and the event's own text last.
 */
#include "Keys.h"

#include <algorithm>
#include <array>

namespace quillmarch::qt {

std::optional<char32_t> TypedCharacter(const QKeyEvent& key) {
  // Ctrl with Alt is left out, since AltGr can arrive as that pair and types ordinary characters.
  const bool control =
      key.modifiers().testFlag(Qt::ControlModifier) && !key.modifiers().testFlag(Qt::AltModifier);
  // Ctrl+A gives 1 and Ctrl+H gives 8, the same as Backspace.
  if (control && key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z)
    return static_cast<char32_t>(key.key() - Qt::Key_A + 1);
  if (key.key() == Qt::Key_Backspace) return U'\b';
  static constexpr std::array kEditingKeys{
      Qt::Key_Delete, Qt::Key_Insert,  Qt::Key_Left,   Qt::Key_Right,  Qt::Key_Up,
      Qt::Key_Down,   Qt::Key_Home,    Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
      Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Escape};
  // Must come before the text is looked at: keys such as Tab and Return carry text of their own.
  if (std::find(kEditingKeys.begin(), kEditingKeys.end(), key.key()) != kEditingKeys.end())
    return std::nullopt;
  if (key.text().isEmpty()) return std::nullopt;
  return key.text().toUcs4().value(0);
}

}  // namespace quillmarch::qt
