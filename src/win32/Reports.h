#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "window/Presenter.h"

namespace quillmarch::win32 {

// Shows the presenter's report as a task dialog over `owner`: "DONE" with its details (and an
// Undo button where it offers one; OK stays the default), or the failure with the error icon.
// Gives whether Undo was pressed.
// A report that offers Rescue has a button for it too; `rescue` learns whether it was pressed.
bool ShowReport(HWND owner, const window::Report& report, bool* rescue = nullptr);

// Asks a yes-or-no question over `owner` (No is the default); gives whether Yes was pressed.
bool AskYesNo(HWND owner, const std::string& question);

// Asks before a Write that would meet achievements: Yes writes anyway, No (the default) writes
// nothing, and where the save knows the game's switch a third button writes with achievements
// off. None for No.
std::optional<window::AchievementAnswer> AskAboutAchievements(
    HWND owner, const window::AchievementQuestion& question);

}  // namespace quillmarch::win32
