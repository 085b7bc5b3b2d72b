/*
 * Prepares the process, refuses to start without JPEG support, then shows the single main window
 * and runs the event loop until it ends.
 */
#include <QApplication>
#include <QImageReader>
#include <iostream>

#include "Desktop.h"
#include "MainWindow.h"
#include "Reports.h"
#include "system/Memory.h"

int main(int argc, char** argv) {
  quillmarch::KeepLargeBlocksForReuse();
  // Qt looks for image format plugins along the application's library paths, so this object must
  // exist before the check below.
  QApplication application(argc, argv);
  // The banner is a JPEG picture that the window's description carries.
  if (!QImageReader::supportedImageFormats().contains("jpeg")) {
    std::cerr << "quillmarch: Qt's JPEG image format plugin is missing\n";
    return 1;
  }
  QApplication::setApplicationName(QStringLiteral("Quillmarch"));
  QApplication::setWindowIcon(quillmarch::qt::ProgramIcon());
  quillmarch::qt::EnsureWindowFont();

  quillmarch::qt::MainWindow window;
  window.setWindowIcon(quillmarch::qt::ProgramIcon());
  window.show();
  quillmarch::qt::CentreOnScreen(window);
  QApplication::exec();
  return 0;
}
