#include "StaffDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quillmarch::qt {
namespace {

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

StaffDialogHook& Hook() {
  static StaffDialogHook hook;
  return hook;
}

}  // namespace

StaffDialog::StaffDialog(const std::vector<StaffMember>& staff, QWidget* parent)
    : QDialog(parent),
      table_(new QTableWidget(static_cast<int>(staff.size()),
                              static_cast<int>(window::kStaffColumns.size()), this)) {
  setObjectName(QStringLiteral("staffDialog"));
  setWindowTitle(Text(window::kStaffTitle));
  table_->setObjectName(QStringLiteral("staffTable"));
  QStringList headers;
  for (const std::string_view column : window::kStaffColumns) headers << Text(column);
  table_->setHorizontalHeaderLabels(headers);
  QStringList indexes;  // the members' own numbers: 0 is the founder
  for (const StaffMember& member : staff) indexes << QString::number(member.index);
  table_->setVerticalHeaderLabels(indexes);
  for (std::size_t row = 0; row < staff.size(); ++row) {
    auto* name = new QTableWidgetItem(QString::fromStdString(staff[row].name));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    table_->setItem(static_cast<int>(row), 0, name);
    const window::StaffCells cells = window::CellsOf(staff[row]);
    for (std::size_t column = 0; column < cells.size(); ++column) {
      table_->setItem(static_cast<int>(row), static_cast<int>(column + 1),
                      new QTableWidgetItem(QString::fromStdString(cells[column])));
    }
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(buttons);
  resize(560, 260);
}

std::vector<window::StaffCells> StaffDialog::Rows() const {
  std::vector<window::StaffCells> rows(static_cast<std::size_t>(table_->rowCount()));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      const QTableWidgetItem* item =
          table_->item(static_cast<int>(row), static_cast<int>(column + 1));
      rows[row][column] = item != nullptr ? item->text().trimmed().toStdString() : "";
    }
  }
  return rows;
}

std::optional<std::vector<window::StaffCells>> EditStaff(const std::vector<StaffMember>& staff,
                                                         QWidget* parent) {
  StaffDialog dialog(staff, parent);
  if (Hook())
    Hook()(dialog);
  else
    dialog.exec();
  if (dialog.result() != QDialog::Accepted) return std::nullopt;
  return dialog.Rows();
}

void SetStaffDialogHook(StaffDialogHook hook) { Hook() = std::move(hook); }

}  // namespace quillmarch::qt
