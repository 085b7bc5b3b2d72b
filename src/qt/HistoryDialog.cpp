/*
 * Shows a slot's backups and passes what the player does with the chosen one to the calls it was
 * given. Show() copies a HistoryChoice into choice_ and fills the list from it, so a row number is
 * also an index into choice_.entries; ShowChosen() then brings the details, the note and the
 * buttons into line with the current row. Keep and Save note come back through Apply() with a new
 * choice, while a finished restore is stored in written_ and ends the dialog.
 */
#include "HistoryDialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Captions.h"
#include "DialogRun.h"
#include "Reports.h"
#include "Text.h"

namespace quillmarch::qt {
namespace {

// One hook for the whole process, made on first use. While it is empty, RunDialog runs the modal
// loop.
HistoryDialogHook& Hook() {
  static HistoryDialogHook hook;
  return hook;
}

QPushButton* Button(std::string_view caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(Text(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Return in the note would
  // then click one of them besides saving the note.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

HistoryDialog::HistoryDialog(const window::HistoryChoice& opened, window::View::HistoryCalls calls,
                             QWidget* parent)
    : QDialog(parent),
      list_(new QListWidget(this)),
      details_(new QPlainTextEdit(this)),
      note_(new QLineEdit(this)),
      restore_(Button(window::kRestoreCaption, "historyRestore", this)),
      keep_(Button(window::kKeepCaption, "historyKeep", this)),
      saveNote_(Button(window::kSaveNoteCaption, "historySaveNote", this)),
      calls_(std::move(calls)) {
  setObjectName(QStringLiteral("historyDialog"));
  setWindowTitle(Text(window::kHistoryTitle));
  list_->setObjectName(QStringLiteral("historyList"));
  details_->setObjectName(QStringLiteral("historyDetails"));
  details_->setReadOnly(true);
  details_->setLineWrapMode(QPlainTextEdit::NoWrap);
  note_->setObjectName(QStringLiteral("historyNote"));
  // As the Win32 window has them: Keep on the left, Restore and Close on the right. No default
  // button: Return in the note saves it, and nowhere restores unasked.
  QPushButton* close = Button(window::kCloseCaption, "historyClose", this);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(restore_, &QPushButton::clicked, this, &HistoryDialog::Restore);
  connect(keep_, &QPushButton::clicked, this, &HistoryDialog::ToggleKeep);
  connect(saveNote_, &QPushButton::clicked, this, &HistoryDialog::SaveNote);
  connect(note_, &QLineEdit::returnPressed, this, &HistoryDialog::SaveNote);
  // Filling the list changes the current row too. Those signals are ignored until Show() is
  // through and calls ShowChosen() itself, once.
  connect(list_, &QListWidget::currentRowChanged, this, [this] {
    if (!showing_) ShowChosen();
  });

  auto* noteRow = new QHBoxLayout;
  noteRow->addWidget(note_, 1);
  noteRow->addWidget(saveNote_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuddyCaption(window::kHistoryListCaption, list_, this));
  layout->addWidget(list_);
  layout->addWidget(BuddyCaption(window::kHistoryDetailsCaption, details_, this));
  layout->addWidget(details_);
  layout->addWidget(BuddyCaption(window::kHistoryNoteCaption, note_, this));
  layout->addLayout(noteRow);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(keep_);
  buttons->addStretch(1);
  buttons->addWidget(restore_);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  const QFontMetrics metrics(font());
  list_->setMinimumSize(metrics.averageCharWidth() * 90, metrics.height() * 8);
  details_->setMinimumHeight(metrics.height() * 8);
  Show(opened);
  list_->setFocus();
}

// Qt gives row -1 where nothing is current. The upper bound keeps the result a valid index into
// choice_.entries, which the callers use unchecked.
std::optional<std::size_t> HistoryDialog::Chosen() const {
  const int row = list_->currentRow();
  if (row < 0 || static_cast<std::size_t>(row) >= choice_.entries.size()) return std::nullopt;
  return static_cast<std::size_t>(row);
}

void HistoryDialog::Show(const window::HistoryChoice& choice) {
  showing_ = true;
  choice_ = choice;
  list_->clear();
  for (const window::HistoryEntry& entry : choice_.entries) list_->addItem(Text(entry.line));
  if (choice_.chosen) list_->setCurrentRow(static_cast<int>(*choice_.chosen));
  showing_ = false;
  // Needed even where no row became current: it is what empties the note and disables the buttons
  // for an empty list.
  ShowChosen();
}

// With no entry, the details box shows the choice's own text for an empty list, and everything
// that acts on a backup is disabled. Setting the note here drops text that was typed but not
// saved.
void HistoryDialog::ShowChosen() {
  const std::optional<std::size_t> chosen = Chosen();
  const window::HistoryEntry* entry = chosen ? &choice_.entries[*chosen] : nullptr;
  details_->setPlainText(Text(entry != nullptr ? entry->details : choice_.empty));
  note_->setText(Text(entry != nullptr ? entry->note : std::string()));
  keep_->setText(Text(entry != nullptr ? entry->KeepCaption() : window::kKeepCaption));
  restore_->setEnabled(entry != nullptr && entry->restorable);
  keep_->setEnabled(entry != nullptr);
  note_->setEnabled(entry != nullptr);
  saveNote_->setEnabled(entry != nullptr);
}

// A new list takes precedence over a report; an outcome with neither leaves the dialog as it is.
void HistoryDialog::Apply(const window::Outcome& outcome) {
  if (outcome.history) {
    Show(*outcome.history);
  } else if (outcome.report) {
    ShowReport(this, *outcome.report);
  }
}

void HistoryDialog::Restore() {
  const std::optional<std::size_t> chosen = Chosen();
  if (!chosen) return;
  window::Outcome outcome = calls_.restore(choice_.entries[*chosen].id);
  if (window::DialogCloses(outcome)) {
    // Stored before accept(), because RunDialog reads Written() once the result is Accepted. The
    // outcome is moved from, so it must not be used after this.
    written_ = std::move(outcome);
    accept();
    return;
  }
  if (outcome.report) ShowReport(this, *outcome.report);
}

void HistoryDialog::ToggleKeep() {
  const std::optional<std::size_t> chosen = Chosen();
  if (!chosen) return;
  // This refers into choice_, which Apply() may replace. Both arguments are read before that
  // happens; don't use entry after the call.
  const window::HistoryEntry& entry = choice_.entries[*chosen];
  Apply(calls_.keep(entry.id, !entry.kept));
}

void HistoryDialog::SaveNote() {
  const std::optional<std::size_t> chosen = Chosen();
  if (!chosen) return;
  Apply(calls_.note(choice_.entries[*chosen].id, note_->text().toStdString()));
}

std::optional<window::Outcome> RunHistory(const window::HistoryChoice& opened,
                                          const window::View::HistoryCalls& calls,
                                          QWidget* parent) {
  // The dialog lives on the stack, so RunDialog returns a copy of the outcome, which outlasts it.
  HistoryDialog dialog(opened, calls, parent);
  return RunDialog(dialog, Hook());
}

// The hook stays in place until it is replaced; setting an empty function brings the modal loop
// back.
void SetHistoryDialogHook(HistoryDialogHook hook) { Hook() = std::move(hook); }

}  // namespace quillmarch::qt
