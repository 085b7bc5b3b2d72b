#pragma once

#include <QIcon>
#include <QUrl>

class QWidget;

namespace quillmarch::qt {

// Opens an address with the desktop's default handler (the shell's "open" on Windows).
// A failure to open is not reported.
// Whether a browser took it.
bool OpenAddress(const QUrl& address);

// Makes sure the window font "Tahoma" is there: where the system lacks it, a free Tahoma
// (Wine's, with Cyrillic) is loaded, or a close sans-serif stands in.
void EnsureWindowFont();

QIcon ProgramIcon();

void CentreOnScreen(QWidget& window);

}  // namespace quillmarch::qt
