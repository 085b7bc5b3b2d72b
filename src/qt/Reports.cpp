/*
 * Builds the editor's message boxes, shows them modally and turns the button pressed into a return
 * value. The report, question and failure functions differ in their buttons and texts, but they
 * all end in the one-argument ShowReport, where a hook can stand in for the modal loop. The answer
 * is read from clickedButton() afterwards, so each box has to live until its caller has compared
 * the buttons.
 */
#include "Reports.h"

#include "Text.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <exception>

#include "Desktop.h"
#include "common/Failure.h"

namespace quillmarch::qt {
namespace {

// Built on first use, so a hook can be set at any time; while it is empty, boxes really are shown.
ReportHook& Hook() {
  static ReportHook hook;
  return hook;
}

// kWindowTitle is passed as a bare pointer without a length, so its text has to end in a null
// character.
std::unique_ptr<QMessageBox> MakeBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
  auto box = std::make_unique<QMessageBox>(icon, QString::fromUtf8(window::kWindowTitle.data()),
                                           text, QMessageBox::NoButton, owner);
  QPushButton* ok = box->addButton(QMessageBox::Ok);
  // Both roles are set by hand because callers may add Undo or Rescue later: with several buttons
  // Qt may find no escape button by itself, and Escape would then do nothing.
  box->setDefaultButton(ok);
  box->setEscapeButton(ok);
  if (auto* buttons = box->findChild<QDialogButtonBox*>()) buttons->setCenterButtons(true);
  return box;
}

// A window manager cuts a title wider than its window ("Quill... brook"): the box is made at
// least as wide as its title and the frame's buttons need.
void FitTitle(QMessageBox& box) {
  constexpr int kFrameButtons = 120;
  const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kFrameButtons;
  // QMessageBox sizes itself from its layout, so the width is forced by a spacer of no height in a
  // new last row across all columns. A title 200 pixels wide asks for 320.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Over the middle of the window it reports on; on the screen's where it has none.
void CentreOnOwner(QWidget& box) {
  const QWidget* owner = box.parentWidget() ? box.parentWidget()->window() : nullptr;
  if (owner == nullptr || !owner->isVisible()) {
    CentreOnScreen(box);
    return;
  }
  // move() places the frame, not the contents, so the frame's rectangle is the one centred.
  QRect frame = box.frameGeometry();
  frame.moveCenter(owner->frameGeometry().center());
  box.move(frame.topLeft());
}

}  // namespace

std::unique_ptr<QMessageBox> MakeSuccessReport(QWidget* owner, const QString& text) {
  return MakeBox(owner, QMessageBox::NoIcon, text);
}

std::unique_ptr<QMessageBox> MakeFailureBox(QWidget* owner, const std::string& message) {
  return MakeBox(owner, QMessageBox::Critical, QString::fromStdString(message));
}

void SetReportHook(ReportHook hook) { Hook() = std::move(hook); }

void ShowReport(QMessageBox& report) {
  // The hook gets the box unshown. Unless it clicks a button, clickedButton() stays null and
  // callers see no choice made.
  if (Hook()) {
    Hook()(report);
    return;
  }
  // The order matters: the spacer changes the size, and centring needs the final size.
  FitTitle(report);
  report.adjustSize();
  CentreOnOwner(report);
  report.exec();
}

bool ShowReport(QWidget* owner, const window::Report& report, bool* rescue) {
  const bool failed = report.kind == window::Report::Kind::kFailure;
  const std::unique_ptr<QMessageBox> box =
      failed ? MakeFailureBox(owner, report.text)
             : MakeSuccessReport(owner, QString::fromStdString(report.text));
  // The files and the backup, or what a failure left as it was (a Read's boxes).
  if (!report.details.empty()) box->setInformativeText(QString::fromStdString(report.details));
  // The call that failed and its code, behind Qt's own "Show Details..." button.
  if (!report.cause.empty()) box->setDetailedText(QString::fromStdString(report.cause));
  QPushButton* undo = report.offersUndo
                          ? box->addButton(Text(window::kUndoCaption), QMessageBox::ActionRole)
                          : nullptr;
  QPushButton* rescueButton =
      report.offersRescue ? box->addButton(Text(window::kRescueCaption), QMessageBox::ActionRole)
                          : nullptr;
  ShowReport(*box);
  // Written on every call, so a report that offers no Rescue sets it to false. The null tests here
  // and below keep a missing button from matching a null clickedButton().
  if (rescue != nullptr) *rescue = rescueButton != nullptr && box->clickedButton() == rescueButton;
  return undo != nullptr && box->clickedButton() == undo;
}

bool AskYesNo(QWidget* owner, const std::string& question) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(window::kWindowTitle.data()),
                  QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No, owner);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  ShowReport(box);
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

std::optional<window::AchievementAnswer> AskAboutAchievements(
    QWidget* owner, const window::AchievementQuestion& question) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(window::kWindowTitle.data()),
                  QString::fromStdString(question.text), QMessageBox::Yes | QMessageBox::No, owner);
  QPushButton* off =
      question.offersTurnOff
          ? box.addButton(QString::fromUtf8(window::kTurnAchievementsOffCaption.data()),
                          QMessageBox::AcceptRole)
          : nullptr;
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  ShowReport(box);
  // Without the null test, a box closed with no button clicked would compare null with null and
  // turn achievements off.
  if (off != nullptr && box.clickedButton() == off) return window::AchievementAnswer::kTurnOff;
  if (box.clickedButton() == box.button(QMessageBox::Yes)) return window::AchievementAnswer::kGoOn;
  return std::nullopt;
}

// The texts are copied out in the catch blocks and the box is shown after them, so its modal loop
// doesn't run inside an exception handler.
void ReportFailures(QWidget* owner, const std::function<void()>& handler) {
  window::Report report = window::Report::Failed("");
  try {
    handler();
    return;
  } catch (const std::exception& failure) {
    report.text = ShownMessage(failure);
    report.cause = ShownDetail(failure);
  } catch (...) {
    report.text = "unknown error";
  }
  ShowReport(owner, report);
}

}  // namespace quillmarch::qt
