#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "window/Controller.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quillmarch::qt {

// The History dialog: the slot's backups, the newest first; the chosen one's lines as
// `quillmarch-cli backups` shows them, its note, and Restore, Keep (or Don't keep), Save note
// and Close. Keep and Save note show the list again; Restore closes the dialog on a done
// restore, and shows a refusal over it.
class HistoryDialog : public QDialog {
  Q_OBJECT

 public:
  HistoryDialog(const window::HistoryChoice& opened, window::View::HistoryCalls calls,
                QWidget* parent);

  // The backup chosen; none where the list is empty.
  std::optional<std::size_t> Chosen() const;
  void Restore();
  void ToggleKeep();
  void SaveNote();
  const std::optional<window::Outcome>& Written() const { return written_; }

 private:
  void Show(const window::HistoryChoice& choice);
  void ShowChosen();
  // Keep's and Save note's outcome: the list again, or a refusal over the dialog.
  void Apply(const window::Outcome& outcome);

  QListWidget* list_;
  QPlainTextEdit* details_;
  QLineEdit* note_;
  QPushButton* restore_;
  QPushButton* keep_;
  QPushButton* saveNote_;
  window::HistoryChoice choice_;
  window::View::HistoryCalls calls_;
  bool showing_ = false;  // the list is being filled: its signals show nothing
  std::optional<window::Outcome> written_;
};

// Shows the dialog modally and gives the outcome of the restore that closed it; none for Close.
// Tests take the place of the modal loop with a hook.
std::optional<window::Outcome> RunHistory(const window::HistoryChoice& opened,
                                          const window::View::HistoryCalls& calls, QWidget* parent);
using HistoryDialogHook = std::function<void(HistoryDialog&)>;
void SetHistoryDialogHook(HistoryDialogHook hook);

}  // namespace quillmarch::qt
