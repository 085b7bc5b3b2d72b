/*
 * Small desktop services for the program's windows: opening an address, providing the window font,
 * building the icon and centring a window.
 */
#include "Desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quillmarch::qt {

bool OpenAddress(const QUrl& address) { return QDesktopServices::openUrl(address); }

void EnsureWindowFont() {
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return;
  for (const char* candidate :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"}) {
    const QString path = QString::fromUtf8(candidate);
    // addApplicationFont gives -1 for a file it can't load, so a broken file leads on to the next
    // candidate.
    if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) return;
  }
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Verdana")});
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 256})
    icon.addFile(QStringLiteral(":/quillmarch/icon-%1.png").arg(size), QSize(size, size));
  return icon;
}

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame includes the title bar, and move() places the frame's corner. A 400 by 300 frame on
  // an available area of 1920 by 1040 at 0,0 goes to 760,370.
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace quillmarch::qt
