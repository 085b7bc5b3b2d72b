#pragma once

#include <windows.h>

#include <functional>

namespace quillmarch {

// What SQLite does (winRetryIoerr) when an antivirus, an indexer or the Steam client holds a
// file for a moment: the errors such a holder causes are tried again, 10 times, waiting 25 ms
// longer each time (about 1.4 s in all), before they count.
inline constexpr int kTransientTries = 10;
inline constexpr DWORD kTransientDelayMs = 25;

inline bool IsTransient(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_DEV_NOT_EXIST ||
         error == ERROR_NETNAME_DELETED || error == ERROR_SEM_TIMEOUT || error == ERROR_PIPE_BUSY;
}

// Told of each retry, with its number (from 1): a test lets go of the file it holds there.
inline std::function<void(int)>& TransientRetryObserver() {
  static std::function<void(int)> observer;
  return observer;
}

// Whether `error` is one to try again after, having waited; `tries` counts the tries so far.
inline bool WaitedAfterTransient(DWORD error, int& tries) {
  if (tries >= kTransientTries || !IsTransient(error)) return false;
  ++tries;
  if (TransientRetryObserver()) TransientRetryObserver()(tries);
  Sleep(kTransientDelayMs * static_cast<DWORD>(tries));
  return true;
}

}  // namespace quillmarch
