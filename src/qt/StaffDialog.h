#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "window/Presenter.h"

class QTableWidget;

namespace quillmarch::qt {

// The Staff dialog: a table of every member (name, level, design, technology, speed,
// research) whose numbers the player edits. OK hands back each row's cells; Cancel nothing.
class StaffDialog : public QDialog {
  Q_OBJECT

 public:
  StaffDialog(const std::vector<StaffMember>& staff, QWidget* parent);

  // Each row's cells as the player left them, in the order of the staff.
  std::vector<window::StaffCells> Rows() const;

 private:
  QTableWidget* table_;
};

// Shows the dialog modally and gives the rows when OK closed it. Tests take the place of the
// modal loop with a hook (which edits the table and accepts or rejects the dialog).
std::optional<std::vector<window::StaffCells>> EditStaff(const std::vector<StaffMember>& staff,
                                                         QWidget* parent);
using StaffDialogHook = std::function<void(StaffDialog&)>;
void SetStaffDialogHook(StaffDialogHook hook);

}  // namespace quillmarch::qt
