#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <functional>

namespace quillmarch::qt {

// Shows a menu modally at `at` (global) and gives the action chosen; null when none. Tests
// take the place of the menu with a hook that picks an action.
QAction* ChooseFromMenu(QMenu& menu, const QPoint& at);
using MenuHook = std::function<QAction*(QMenu&)>;
void SetMenuHook(MenuHook hook);

// The file dialog of Export (`save`, proposing the file `suggested`) or Import (starting in the
// folder `suggested`), showing slot files; empty when cancelled.
// Tests take its place with a hook.
QString AskForSlotFile(QWidget* owner, bool save, const QString& suggested);
using FileDialogHook = std::function<QString(bool save, const QString& suggested)>;
void SetFileDialogHook(FileDialogHook hook);

}  // namespace quillmarch::qt
