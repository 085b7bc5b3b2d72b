/*
 * Runs the dialog in which a copy and its mends are picked, previewed and written. A change in
 * either list goes through Preview to the caller's callback, and Show puts the answer back into
 * the widgets. Show changes the same lists that trigger previews, so `showing_` mutes their
 * signals meanwhile. Submit sends the current choice to the write callback and keeps the outcome
 * that closes the dialog.
 */
#include "RescueDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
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

RescueDialogHook& Hook() {
  static RescueDialogHook hook;
  return hook;
}

}  // namespace

RescueDialog::RescueDialog(const window::RescueChoice& opened, RescueCall preview, RescueCall write,
                           QWidget* parent)
    : QDialog(parent),
      copies_(new QListWidget(this)),
      mends_(new QListWidget(this)),
      changes_(new QPlainTextEdit(this)),
      preview_(std::move(preview)),
      write_(std::move(write)) {
  setObjectName(QStringLiteral("rescueDialog"));
  setWindowTitle(Text(window::kRescueTitle));
  copies_->setObjectName(QStringLiteral("rescueCopies"));
  mends_->setObjectName(QStringLiteral("rescueMends"));
  changes_->setObjectName(QStringLiteral("rescueChanges"));
  changes_->setReadOnly(true);
  changes_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(Text(window::kOkCaption));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(window::kCancelCaption));
  connect(buttons, &QDialogButtonBox::accepted, this, &RescueDialog::Submit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuddyCaption(window::kRescueCopiesCaption, copies_, this));
  layout->addWidget(copies_);
  mendsLabel_ = BuddyCaption(window::kRescueMendsCaption, mends_, this);
  layout->addWidget(mendsLabel_);
  layout->addWidget(mends_);
  layout->addWidget(BuddyCaption(window::kRescueChangesCaption, changes_, this));
  layout->addWidget(changes_);
  layout->addWidget(buttons);
  const QFontMetrics metrics(font());
  copies_->setMinimumSize(metrics.averageCharWidth() * 90, metrics.height() * 6);
  mends_->setMinimumHeight(metrics.height() * 3);
  changes_->setMinimumHeight(metrics.height() * 8);
  // Another copy can have other mends, so the mends list is rebuilt; a tick below only renews the
  // text.
  connect(copies_, &QListWidget::currentRowChanged, this, [this] {
    if (!showing_) Preview(true);
  });
  connect(mends_, &QListWidget::itemChanged, this, [this] {
    if (!showing_) Preview(false);
  });
  // Comes after `ok_` and `mendsLabel_` are set, since Show uses both.
  Show(opened, true);
  copies_->setFocus();
}

// Qt gives row -1 when nothing is chosen, which becomes none.
std::optional<std::size_t> RescueDialog::Copy() const {
  const int row = copies_->currentRow();
  return row < 0 ? std::nullopt : std::optional(static_cast<std::size_t>(row));
}

// One flag for each row, in the order of the mends last shown: three mends with the second ticked
// give false, true, false.
std::vector<bool> RescueDialog::Mends() const {
  std::vector<bool> ticked(static_cast<std::size_t>(mends_->count()));
  for (int row = 0; row < mends_->count(); ++row)
    ticked[static_cast<std::size_t>(row)] = mends_->item(row)->checkState() == Qt::Checked;
  return ticked;
}

void RescueDialog::Show(const window::RescueChoice& choice, bool mendsToo) {
  showing_ = true;
  // The copies are filled in only once; later answers move the selection but don't replace the
  // rows.
  if (copies_->count() == 0) {
    for (const std::string& copy : choice.copies) copies_->addItem(Text(copy));
  }
  if (choice.chosen) copies_->setCurrentRow(static_cast<int>(*choice.chosen));
  // After a tick the items must stay: clearing them would lose the ticks and delete the item whose
  // signal is still being handled.
  if (mendsToo) {
    mends_->clear();
    for (const std::string& mend : choice.mends) {
      // The constructor already puts the item into the list, which owns it, so the flag and tick
      // set next emit itemChanged; `showing_` keeps those from asking for a preview.
      auto* item = new QListWidgetItem(Text(mend), mends_);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    mendsLabel_->setVisible(!choice.mends.empty());
    mends_->setVisible(!choice.mends.empty());
  }
  changes_->setPlainText(Text(choice.changes));
  ok_->setEnabled(Copy().has_value());
  showing_ = false;
}

void RescueDialog::Preview(bool mendsToo) {
  const std::optional<std::size_t> copy = Copy();
  if (!copy) return;
  // For a newly chosen copy the list still holds the previous copy's ticks, so an empty vector is
  // sent in their place.
  const window::Outcome outcome = preview_(*copy, mendsToo ? std::vector<bool>() : Mends());
  if (outcome.rescue) {
    Show(*outcome.rescue, mendsToo);
  } else if (outcome.report) {
    // A report in place of a choice appears where the changes would be; the selection and the
    // ticks stay as they are.
    changes_->setPlainText(Text(outcome.report->text));
  }
}

void RescueDialog::Submit() {
  const std::optional<std::size_t> copy = Copy();
  if (!copy) return;
  window::Outcome outcome = write_(*copy, Mends());
  if (window::DialogCloses(outcome)) {
    // The outcome is stored before accept() ends the dialog, so Written() has it by then. Any
    // other outcome leaves the dialog open with its choices kept, and `written_` stays empty.
    written_ = std::move(outcome);
    accept();
    return;
  }
  if (outcome.report) ShowReport(this, *outcome.report);
}

std::optional<window::Outcome> RunRescue(const window::RescueChoice& opened,
                                         const RescueCall& preview, const RescueCall& write,
                                         QWidget* parent) {
  RescueDialog dialog(opened, preview, write, parent);
  return RunDialog(dialog, Hook());
}

void SetRescueDialogHook(RescueDialogHook hook) { Hook() = std::move(hook); }

}  // namespace quillmarch::qt
