#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "window/Presenter.h"

class QTableWidget;

namespace quillmarch::qt {

// Writes the rows the player left in the Staff dialog and gives the outcome.
using StaffSubmit = std::function<window::Outcome(const std::vector<window::StaffCells>&)>;

// The Staff dialog: a table of every member (name, level, design, technology, speed,
// research) whose numbers the player edits; its cells take what the presenter's staff key
// filter passes. OK writes the rows through `submit`: a done Write closes the dialog, a
// refused one shows the reason over it and marks the refused cell, keeping every value typed.
class StaffDialog : public QDialog {
  Q_OBJECT

 public:
  StaffDialog(const std::vector<StaffMember>& staff, StaffSubmit submit, QWidget* parent);

  // Each row's cells as the player left them, in the order of the staff.
  std::vector<window::StaffCells> Rows() const;
  // What OK does.
  void Submit();
  // The outcome of the Write that closed the dialog; none while it is open or after Cancel.
  const std::optional<window::Outcome>& Written() const { return written_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MarkRefused(std::optional<window::StaffCell> cell, const QString& reason);

  QTableWidget* table_;
  StaffSubmit submit_;
  std::optional<window::Outcome> written_;
};

// Shows the dialog modally and gives the outcome of the Write that closed it; none for
// Cancel. Tests take the place of the modal loop with a hook (which edits the table and
// submits or rejects the dialog).
std::optional<window::Outcome> EditStaff(const std::vector<StaffMember>& staff,
                                         const StaffSubmit& submit, QWidget* parent);
using StaffDialogHook = std::function<void(StaffDialog&)>;
void SetStaffDialogHook(StaffDialogHook hook);

}  // namespace quillmarch::qt
