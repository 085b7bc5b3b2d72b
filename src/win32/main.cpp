/*
 * Registers the common control classes before the main window is made, since creating a control of
 * an unregistered class fails, then runs it and returns its exit code.
 */
#include <windows.h>

#include <commctrl.h>

#include "MainWindow.h"
#include "system/Memory.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
  quillmarch::KeepLargeBlocksForReuse();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                     ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  quillmarch::win32::MainWindow window(quillmarch::Environment::Current());
  return window.Run(show);
}
