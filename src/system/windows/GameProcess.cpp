#include <windows.h>

#include "common/Failure.h"
#include "system/Files.h"
#include "system/GameProcess.h"

namespace quillmarch {

// Tries to open the store without sharing: another process that holds it makes that fail.
void CheckGameClosed(const std::string& storePath) {
  const HANDLE file = CreateFileW(PathFromUtf8(storePath).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_SHARING_VIOLATION)
      throw Failure(GameIsRunningMessage("another program"));
    return;
  }
  CloseHandle(file);
}

}  // namespace quillmarch
