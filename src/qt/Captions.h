#pragma once

#include <QLabel>
#include <string_view>

#include "Text.h"

namespace quillmarch::qt {

// A dialog's label of `buddy`: Alt and its letter reach the buddy, and a screen reader names the
// buddy by the same words.
inline QLabel* BuddyCaption(std::string_view text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(Text(text), parent);
  label->setBuddy(buddy);
  buddy->setAccessibleName(Text(text));
  return label;
}

}  // namespace quillmarch::qt
