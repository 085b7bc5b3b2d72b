#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quillmarch {

// A new file beside `path` that takes its place only when it is complete: written, flushed to
// the disk and renamed over it. One that is not committed is removed. Each system has its own
// implementation file.
class NewFile {
 public:
  explicit NewFile(const std::string& path);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  struct Handle;  // the system's own handle of the new file

  std::string path_;
  std::string temporary_;
  std::unique_ptr<Handle> handle_;
  bool committed_ = false;
};

}  // namespace quillmarch
