#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "window/Presenter.h"

class QWidget;

namespace quillmarch::qt {

// The success report: the text, no icon, one "OK" that is default and cancel button.
std::unique_ptr<QMessageBox> MakeSuccessReport(QWidget* owner, const QString& text);
// The failure box: the message after the full-stop rule, the error icon, one "OK".
std::unique_ptr<QMessageBox> MakeFailureBox(QWidget* owner, const std::string& message);

// Shows a report modally, centred on the screen, and returns once it is closed.
void ShowReport(QMessageBox& report);

// Shows the presenter's report: "DONE" with its details (and an Undo button where it offers
// one; OK stays the default), or the failure box. Gives whether Undo was pressed.
// A report that offers Rescue has a button for it too; `rescue` learns whether it was pressed.
bool ShowReport(QWidget* owner, const window::Report& report, bool* rescue = nullptr);

// Asks a yes-or-no question (No is the default and Escape); gives whether Yes was pressed.
bool AskYesNo(QWidget* owner, const std::string& question);

// Asks before a Write that would meet achievements: Yes writes anyway, No (the default and
// Escape) writes nothing, and where the save knows the game's switch a third button writes
// with achievements off. None for No.
std::optional<window::AchievementAnswer> AskAboutAchievements(
    QWidget* owner, const window::AchievementQuestion& question);

// Tests take the place of the modal loop here, so that no test blocks on a report.
using ReportHook = std::function<void(QMessageBox&)>;
void SetReportHook(ReportHook hook);

// The top-level guard of every handler: a failure that leaves `handler` ends it and is shown
// in the failure box; the program goes on.
void ReportFailures(QWidget* owner, const std::function<void()>& handler);

}  // namespace quillmarch::qt
