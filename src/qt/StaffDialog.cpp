/*
 * Builds an editable table from the staff and lets the submit callback decide whether OK may close
 * it. Column 0 holds the read-only name, so cell n of a StaffCells sits in table column n + 1
 * wherever the two are converted. Submit passes Rows() to the callback, then either stores the
 * outcome and accepts, or marks the refused cell and stays open. Key presses in a cell reach
 * eventFilter because the delegate installs the dialog on every editor it makes.
 */
#include "StaffDialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DialogRun.h"
#include "Keys.h"
#include "Reports.h"
#include "Text.h"

namespace quillmarch::qt {
namespace {

StaffDialogHook& Hook() {
  static StaffDialogHook hook;
  return hook;
}

// The cells' editors, each filtered by the dialog.
class CellDelegate : public QStyledItemDelegate {
 public:
  // The filter doubles as the QObject parent: a table doesn't take ownership of its delegate, so
  // the dialog deletes it, and filter_ stays valid as long as the delegate is in use.
  explicit CellDelegate(QObject* filter) : QStyledItemDelegate(filter), filter_(filter) {}

  // Qt asks for a new editor each time a cell is opened for editing, so the filter has to be
  // installed here and not once at construction.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setObjectName(QStringLiteral("staffCellEditor"));
    editor->installEventFilter(filter_);
    return editor;
  }

 private:
  QObject* filter_;
};

// A marked cell's background: the refused value stands out, its text stays readable.
const QColor kRefusedColour(255, 205, 205);

}  // namespace

StaffDialog::StaffDialog(const std::vector<StaffMember>& staff, StaffSubmit submit, QWidget* parent)
    : QDialog(parent),
      table_(new QTableWidget(static_cast<int>(staff.size()),
                              static_cast<int>(window::kStaffColumns.size()), this)),
      submit_(std::move(submit)) {
  setObjectName(QStringLiteral("staffDialog"));
  setWindowTitle(Text(window::kStaffTitle));
  table_->setObjectName(QStringLiteral("staffTable"));
  table_->setItemDelegate(new CellDelegate(this));
  QStringList headers;
  for (const std::string_view column : window::kStaffColumns) headers << Text(column);
  table_->setHorizontalHeaderLabels(headers);
  QStringList indexes;  // the members' own numbers: 0 is the founder
  for (const StaffMember& member : staff) indexes << QString::number(member.index);
  table_->setVerticalHeaderLabels(indexes);
  for (std::size_t row = 0; row < staff.size(); ++row) {
    auto* name = new QTableWidgetItem(QString::fromStdString(staff[row].name));
    // Only the editable flag is cleared, so the name can still be selected; Rows() doesn't read
    // this column back.
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    table_->setItem(static_cast<int>(row), 0, name);
    const window::StaffCells cells = window::CellsOf(staff[row]);
    for (std::size_t column = 0; column < cells.size(); ++column) {
      // Every cell after the name gets an item here, and MarkRefused relies on that: it uses
      // table_->item() without a null test. kStaffColumns must therefore stay one longer than
      // StaffCells.
      table_->setItem(static_cast<int>(row), static_cast<int>(column + 1),
                      new QTableWidgetItem(QString::fromStdString(cells[column])));
    }
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8(window::kOkCaption.data()));
  buttons->button(QDialogButtonBox::Cancel)
      ->setText(QString::fromUtf8(window::kCancelCaption.data()));
  // OK leads to Submit and not to accept(), so the button alone doesn't close the dialog; Cancel
  // rejects at once and leaves written_ empty.
  connect(buttons, &QDialogButtonBox::accepted, this, &StaffDialog::Submit);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(buttons);
  // Room for every member of the biggest office and each whole name, without scrolling.
  int width = table_->verticalHeader()->sizeHint().width() + 2 * table_->frameWidth();
  for (int column = 0; column < table_->columnCount(); ++column)
    width += table_->columnWidth(column);
  // A small staff still gets the height of kStaffRowsShown rows, while a larger one gets a row's
  // height for each member.
  const int rows = std::max(table_->rowCount(), window::kStaffRowsShown);
  const int height = table_->horizontalHeader()->sizeHint().height() +
                     rows * table_->verticalHeader()->defaultSectionSize() +
                     2 * table_->frameWidth();
  table_->setMinimumSize(width, height);
  adjustSize();
}

std::vector<window::StaffCells> StaffDialog::Rows() const {
  std::vector<window::StaffCells> rows(static_cast<std::size_t>(table_->rowCount()));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      const QTableWidgetItem* item =
          table_->item(static_cast<int>(row), static_cast<int>(column + 1));
      rows[row][column] = item != nullptr ? item->text().toStdString() : "";
    }
  }
  return rows;
}

void StaffDialog::Submit() {
  window::Outcome outcome = submit_(Rows());
  if (window::DialogCloses(outcome)) {
    // Stored before accept(), so Written() already holds the outcome when anything that reacts to
    // the closing asks for it.
    written_ = std::move(outcome);
    accept();
    return;
  }
  // A question answered No leaves the dialog as it is: nothing was refused.
  if (!outcome.report) return;
  // Runs before the report is shown, so the cell is already coloured by then. When the outcome
  // names no cell, this just removes the previous mark.
  MarkRefused(outcome.refusedCell, Text(outcome.report->text));
  ShowReport(this, *outcome.report);
}

// Clears the marks of every earlier attempt first, so at most one cell is marked at a time.
void StaffDialog::MarkRefused(std::optional<window::StaffCell> cell, const QString& reason) {
  for (int row = 0; row < table_->rowCount(); ++row) {
    for (int column = 1; column < table_->columnCount(); ++column) {
      QTableWidgetItem* item = table_->item(row, column);
      // An invalid QVariant removes the item's own background, which gives the cell back the
      // view's normal colour.
      item->setData(Qt::BackgroundRole, QVariant());
      item->setToolTip(QString());
    }
  }
  if (!cell) return;
  QTableWidgetItem* item =
      table_->item(static_cast<int>(cell->row), static_cast<int>(cell->column + 1));
  item->setBackground(kRefusedColour);
  item->setToolTip(reason);
  // Focused, not selected: the selection's colour would hide the mark.
  table_->clearSelection();
  table_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
  table_->setFocus();
}

// Returning true swallows the key press before the editor sees it. A key for which TypedCharacter
// gives nothing passes on as usual.
bool StaffDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const std::optional<char32_t> typed = TypedCharacter(static_cast<const QKeyEvent&>(*event));
    if (typed && !window::PassesStaffKeyFilter(*typed)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

std::optional<window::Outcome> EditStaff(const std::vector<StaffMember>& staff,
                                         const StaffSubmit& submit, QWidget* parent) {
  // The constructor takes its own copy of `submit`, and the dialog dies with this call, so
  // whatever the callback captures by reference need only live until the return.
  StaffDialog dialog(staff, submit, parent);
  return RunDialog(dialog, Hook());
}

void SetStaffDialogHook(StaffDialogHook hook) { Hook() = std::move(hook); }

}  // namespace quillmarch::qt
