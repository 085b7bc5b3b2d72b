#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "window/Outcome.h"

namespace quillmarch::qt {

// Shows a dialog that writes (the Staff and All values dialogs) modally, or hands it to a test's
// hook in place of the modal loop, and gives the outcome of the Write that closed it; none for
// Cancel.
template <typename Dialog>
std::optional<window::Outcome> RunDialog(Dialog& dialog, const std::function<void(Dialog&)>& hook) {
  if (hook)
    hook(dialog);
  else
    dialog.exec();
  if (dialog.result() != QDialog::Accepted) return std::nullopt;
  return dialog.Written();
}

}  // namespace quillmarch::qt
