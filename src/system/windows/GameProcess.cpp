#include <windows.h>

#include "common/Failure.h"
#include "system/Files.h"
#include "system/GameProcess.h"
#include "system/windows/Retry.h"

namespace quillmarch {

// Tries to open the store without sharing: another process that holds it makes that fail. A
// holder of a moment (an antivirus, the Steam client) lets go within the retries; the game
// holds it while it runs.
void CheckGameClosed(const std::string& storePath) {
  for (int tries = 0;;) {
    const HANDLE file = CreateFileW(PathFromUtf8(storePath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION) return;
    if (!WaitedAfterTransient(error, tries))
      throw Failure(StoreHeldMessage("The game or another program"));
  }
}

}  // namespace quillmarch
