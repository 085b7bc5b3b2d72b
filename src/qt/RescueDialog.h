#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "window/Presenter.h"

class QListWidget;
class QPlainTextEdit;
class QLabel;

namespace quillmarch::qt {

// Asks the presenter about copy `copy` with the mends ticked in `mends`: a preview, or the Write.
using RescueCall = std::function<window::Outcome(std::size_t copy, const std::vector<bool>& mends)>;

// The Rescue dialog: the copies of a slot (the one a rescue takes chosen), the mends of the copy
// chosen as check boxes, what the slot would become, OK and Cancel. Choosing another copy or
// ticking a mend asks `preview` again; OK writes through `write`: a done Write closes the
// dialog, a refused one shows the reason over it.
class RescueDialog : public QDialog {
  Q_OBJECT

 public:
  RescueDialog(const window::RescueChoice& opened, RescueCall preview, RescueCall write,
               QWidget* parent);

  // The copy chosen and the mends ticked.
  std::optional<std::size_t> Copy() const;
  std::vector<bool> Mends() const;
  // What OK does.
  void Submit();
  const std::optional<window::Outcome>& Written() const { return written_; }

 private:
  void Show(const window::RescueChoice& choice, bool mendsToo);
  void Preview(bool mendsToo);

  QListWidget* copies_;
  QLabel* mendsLabel_;
  QListWidget* mends_;
  QPlainTextEdit* changes_;
  QPushButton* ok_;
  RescueCall preview_;
  RescueCall write_;
  bool showing_ = false;  // the lists are being filled: their signals ask nothing
  std::optional<window::Outcome> written_;
};

// Shows the dialog modally and gives the outcome of the Write that closed it; none for Cancel.
// Tests take the place of the modal loop with a hook.
std::optional<window::Outcome> RunRescue(const window::RescueChoice& opened,
                                         const RescueCall& preview, const RescueCall& write,
                                         QWidget* parent);
using RescueDialogHook = std::function<void(RescueDialog&)>;
void SetRescueDialogHook(RescueDialogHook hook);

}  // namespace quillmarch::qt
