/*
 * Lets the user choose from a menu or pick a slot file, unless a hook is set, in which case the
 * hook's answer is returned instead; each hook sits in a function-local static that its setter
 * replaces, and setting an empty function brings the real window back.
 */
#include "SlotMenu.h"

#include <QFileDialog>

#include "Text.h"
#include "window/Presenter.h"

namespace quillmarch::qt {
namespace {

MenuHook& Menus() {
  static MenuHook hook;
  return hook;
}

FileDialogHook& FileDialogs() {
  static FileDialogHook hook;
  return hook;
}

}  // namespace

QAction* ChooseFromMenu(QMenu& menu, const QPoint& at) {
  if (Menus()) return Menus()(menu);
  return menu.exec(at);
}

void SetMenuHook(MenuHook hook) { Menus() = std::move(hook); }

QString AskForSlotFile(QWidget* owner, bool save, const QString& suggested) {
  if (FileDialogs()) return FileDialogs()(save, suggested);
  QFileDialog dialog(owner, Text(save ? window::kExportItem : window::kImportItem), suggested);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters{Text(window::kSlotFileFilter)};
  if (!save) filters << Text(window::kAllFilesFilter);
  dialog.setNameFilters(filters);
  // A name typed without an extension gets the slot files' one, and the dialog asks before
  // replacing the file so named.
  if (save) dialog.setDefaultSuffix(Text(window::kSlotFileSuffix));
  // Cancelling gives a null QString, as does an accepted dialog with no file, so a caller must
  // test for emptiness before using the result as a path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

void SetFileDialogHook(FileDialogHook hook) { FileDialogs() = std::move(hook); }

}  // namespace quillmarch::qt
