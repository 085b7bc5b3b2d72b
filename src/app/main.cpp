/*
 * Starts the windowed program: it stops with exit code 1 if Qt cannot read JPEG, and otherwise
 * shows the form and runs the event loop until the program ends.
 */
#include <QApplication>
#include <QImageReader>
#include <iostream>

#include "Main.h"
#include "Platform.h"
#include "Reports.h"
#include "common/Memory.h"

int main(int argc, char** argv) {
  quillmarch::KeepLargeBlocksForReuse();
  QApplication application(argc, argv);
  // The banner is a JPEG picture that the window's description carries.
  if (!QImageReader::supportedImageFormats().contains("jpeg")) {
    std::cerr << "quillmarch: Qt's JPEG image format plugin is missing\n";
    return 1;
  }
  QApplication::setApplicationName(QStringLiteral("Quillmarch"));
  QApplication::setWindowIcon(quillmarch::app::ProgramIcon());
  // Comes before the form is built, because its constructor fits the labels to their text.
  quillmarch::app::EnsureWindowFont();

  TForm1 form1;
  form1.setWindowIcon(quillmarch::app::ProgramIcon());
  form1.show();
  quillmarch::app::CentreOnScreen(form1);
  QApplication::exec();
  return 0;
}
