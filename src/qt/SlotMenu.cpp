#include "SlotMenu.h"

#include <QFileDialog>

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

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QAction* ChooseFromMenu(QMenu& menu, const QPoint& at) {
  if (Menus()) return Menus()(menu);
  return menu.exec(at);
}

void SetMenuHook(MenuHook hook) { Menus() = std::move(hook); }

QString AskForSlotFile(QWidget* owner, bool save, const QString& suggested) {
  if (FileDialogs()) return FileDialogs()(save, suggested);
  const QString filter = Text(window::kSlotFileFilter);
  return save ? QFileDialog::getSaveFileName(owner, Text(window::kExportItem), suggested, filter)
              : QFileDialog::getOpenFileName(owner, Text(window::kImportItem), suggested, filter);
}

void SetFileDialogHook(FileDialogHook hook) { FileDialogs() = std::move(hook); }

}  // namespace quillmarch::qt
