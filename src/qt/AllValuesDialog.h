#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "window/Presenter.h"

class QLineEdit;
class QListWidget;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace quillmarch::qt {

// Writes what the player asks for in the All values dialog and gives the outcome.
using AllValuesSubmit = std::function<window::Outcome(const window::AllValuesEdits&)>;

// The All values dialog: the named hype values, the three lists of what unlock can give (held
// ids ticked and fixed), a search box and the save as a tree whose values the player edits in
// place. OK writes through `submit`: a done Write closes the dialog; a refused one shows the
// reason over it and marks the refused row, keeping everything the player typed.
class AllValuesDialog : public QDialog {
  Q_OBJECT

 public:
  AllValuesDialog(window::AllValues shown, AllValuesSubmit submit, QWidget* parent);

  // What the player has left in the dialog.
  const window::AllValuesForm& Form() const { return form_; }
  // What OK does.
  void Submit();
  // The outcome of the Write that closed the dialog; none while it is open or after Cancel.
  const std::optional<window::Outcome>& Written() const { return written_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ValueDelegate;

  QListWidget* MakeList(const std::vector<UnlockChoice>& choices, std::vector<bool>& ticks,
                        const QString& name);
  // Fills the tree with the rows the search keeps, each showing what was typed into it.
  void ShowRows();
  void AddRows(QStandardItem* under, const std::vector<window::ShownRow>& rows);
  // Makes the rows of a container the player opens, the first time.
  void Open(const QModelIndex& index);
  void FitNames();
  // The value column's item of row `id`; null where no item shows it.
  QStandardItem* ItemOf(std::size_t id) const;
  void MarkRefused(const std::optional<window::RefusedValue>& refused, const QString& reason);

  window::AllValues shown_;
  window::AllValuesForm form_;
  AllValuesSubmit submit_;
  QLineEdit* search_;
  std::vector<QLineEdit*> named_;  // a box for each named value, kNamedValues' order
  QStandardItemModel* model_;
  QTreeView* tree_;
  std::optional<std::size_t> editing_;  // the row of the tree whose editor is open
  std::optional<window::Outcome> written_;
};

// Shows the dialog modally and gives the outcome of the Write that closed it; none for
// Cancel. Tests take the place of the modal loop with a hook.
std::optional<window::Outcome> EditAllValues(window::AllValues shown, const AllValuesSubmit& submit,
                                             QWidget* parent);
using AllValuesDialogHook = std::function<void(AllValuesDialog&)>;
void SetAllValuesDialogHook(AllValuesDialogHook hook);

}  // namespace quillmarch::qt
