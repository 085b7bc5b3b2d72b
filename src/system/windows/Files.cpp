#include <windows.h>

#include <filesystem>
#include <fstream>

#include "common/Failure.h"
#include "system/Files.h"
#include "system/NewFile.h"

namespace quillmarch {

struct NewFile::Handle {
  std::ofstream file;
};

NewFile::NewFile(std::string path)
    : path_(std::move(path)), temporary_(path_ + ".quillmarch-new"), handle_(new Handle) {
  handle_->file.open(PathFromUtf8(temporary_), std::ios::binary | std::ios::trunc);
  if (!handle_->file) throw Failure("Cannot write \"" + temporary_ + "\"");
}

NewFile::~NewFile() {
  if (handle_->file.is_open()) handle_->file.close();
  if (!committed_) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(temporary_), ignored);
  }
}

void NewFile::Write(std::string_view bytes) {
  handle_->file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!handle_->file) throw Failure("Cannot write \"" + temporary_ + "\"");
}

void NewFile::Commit() {
  handle_->file.close();
  if (!handle_->file || !MoveFileExW(PathFromUtf8(temporary_).c_str(), PathFromUtf8(path_).c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw Failure("Cannot replace \"" + path_ + "\"");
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
