#include "operations/Checks.h"

#include <filesystem>
#include <fstream>

#include "system/Files.h"

namespace quillmarch {

Failure NoSave(Slot slot) {
  return Failure("Slot " + std::string(SlotName(slot)) + " holds no save.");
}

// A text without cash is no save this editor knows: a Write would change nothing in it.
Failure NoKnownSave(Slot slot) {
  return Failure("Slot " + std::string(SlotName(slot)) +
                 " holds no save that this editor knows: it has no cash.");
}

// A rollback journal beside the store whose header is not zeroed holds a change that was
// never finished. SQLite would roll it back into the store; the editor leaves that to the game.
void CheckNoUnfinishedChange(const std::string& storePath) {
  const std::string journal = storePath + "-journal";
  std::ifstream file(PathFromUtf8(journal), std::ios::binary);
  char header[8] = {};
  if (!file || !file.read(header, sizeof header)) return;
  for (const char byte : header) {
    if (byte != 0) {
      throw Failure("The store has an unfinished change in \"" + journal +
                    "\". Start the game and quit it once, so that the change is finished or "
                    "undone; then edit.");
    }
  }
}

void CheckCanReplace(const std::string& path) {
  // A file deleted since is made again: only its folder must take it.
  std::error_code error;
  if (std::filesystem::exists(PathFromUtf8(path), error) && !CanReplace(path))
    throw Failure("Cannot write \"" + path + "\": it is read-only.");
  const std::string folder = Utf8FromPath(PathFromUtf8(path).parent_path());
  if (!CanCreateIn(folder))
    throw Failure("Cannot write in the folder \"" + folder + "\": it is read-only.");
}

}  // namespace quillmarch
