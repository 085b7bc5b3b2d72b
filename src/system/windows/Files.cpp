#include <windows.h>

#include <filesystem>
#include <string>

#include "common/Failure.h"
#include "system/Files.h"
#include "system/NewFile.h"
#include "system/windows/Retry.h"

namespace quillmarch {
namespace {

// The system's own words for an error code, without the line break it ends with.
std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
  if (text != nullptr) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.'))
    wide.pop_back();
  if (wide.empty()) return "error " + std::to_string(error);
  return Utf8FromPath(std::filesystem::path(wide));
}

// A failed call on the way to changing the player's file `path`: the message names that file
// and the reason in the system's words; the call, its code and the file it was made on (a
// temporary one, maybe) go in the detail.
[[noreturn]] void Fail(const std::string& path, std::string_view call, const std::string& on,
                       DWORD error) {
  throw Failure("Cannot write \"" + path + "\": " + ErrorText(error),
                "(" + std::to_string(error) + ") " + std::string(call) + "(" + on + ") - " +
                    ErrorText(error));
}

// MoveFileExW, tried again while a transient holder has the file; the last error where it fails.
DWORD MoveRetrying(const std::string& from, const std::string& to, DWORD flags) {
  for (int tries = 0;;) {
    if (MoveFileExW(PathFromUtf8(from).c_str(), PathFromUtf8(to).c_str(), flags)) return 0;
    const DWORD error = GetLastError();
    if (!WaitedAfterTransient(error, tries)) return error;
  }
}

}  // namespace

std::string TemporaryOf(const std::string& path) { return ThroughLinks(path) + ".quillmarch-new"; }

void MoveIntoPlace(const std::string& from, const std::string& to) {
  if (const DWORD error = MoveRetrying(from, to, MOVEFILE_WRITE_THROUGH))
    Fail(to, "MoveFileEx", from, error);
}

void RemoveDurably(const std::string& path) {
  if (DeleteFileW(PathFromUtf8(path).c_str())) return;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
  throw Failure("Cannot remove \"" + path + "\": " + ErrorText(error),
                "(" + std::to_string(error) + ") DeleteFile(" + path + ") - " + ErrorText(error));
}

// NTFS keeps a folder's entries in its own journal, and a rename is made with write-through:
// there is no folder to flush.
void SyncFolderOf(const std::string&) {}

void MakeFoldersDurably(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(PathFromUtf8(folder), error);
  if (error)
    throw Failure("Cannot make the folder \"" + folder + "\": " + error.message(),
                  "(" + std::to_string(error.value()) + ") CreateDirectory(" + folder + ") - " +
                      error.message());
}

struct NewFile::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
};

NewFile::NewFile(const std::string& path)
    : path_(ThroughLinks(path)), temporary_(TemporaryOf(path_)), handle_(new Handle) {
  for (int tries = 0;;) {
    handle_->file = CreateFileW(PathFromUtf8(temporary_).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_->file != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (!WaitedAfterTransient(error, tries)) Fail(path_, "CreateFile", temporary_, error);
  }
}

NewFile::~NewFile() {
  if (handle_->file != INVALID_HANDLE_VALUE) CloseHandle(handle_->file);
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(temporary_), ignored);
  }
}

void NewFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD step =
        bytes.size() > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle_->file, bytes.data(), step, &written, nullptr))
      Fail(path_, "WriteFile", temporary_, GetLastError());
    bytes.remove_prefix(written);
  }
}

void NewFile::Commit() {
  // The bytes reach the disk before the new file takes the old one's place: a power cut
  // after the rename finds the whole new file, never an empty one.
  if (!FlushFileBuffers(handle_->file)) Fail(path_, "FlushFileBuffers", temporary_, GetLastError());
  const BOOL closed = CloseHandle(handle_->file);
  handle_->file = INVALID_HANDLE_VALUE;
  if (!closed) Fail(path_, "CloseHandle", temporary_, GetLastError());
  if (const DWORD error =
          MoveRetrying(temporary_, path_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail(path_, "MoveFileEx", temporary_, error);
  committed_ = true;
}

bool CanReplace(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(PathFromUtf8(path).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// A folder's read-only attribute says nothing about new files on Windows; the write itself
// reports a folder that refuses them.
bool CanCreateIn(const std::string&) { return true; }

}  // namespace quillmarch
