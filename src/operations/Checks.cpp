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

DamagedSave::DamagedSave(Slot slot, const SaveDamage& damage)
    : Failure("Slot " + std::string(SlotName(slot)) + "'s save is damaged: " + damage.what +
              (damage.refusedByParse ? "; the game will say the slot is corrupt."
                                     : "; the game cannot load it.") +
              " quillmarch-cli check names every fault.") {}

std::string StoreJournalOf(const std::string& storePath) { return storePath + "-journal"; }

// A rollback journal beside the store whose header is not zeroed holds a change that was
// never finished: SQLite would roll it back into the store. One whose header is zero is none.
bool HasUnfinishedChange(const std::string& storePath) {
  std::ifstream file(PathFromUtf8(StoreJournalOf(storePath)), std::ios::binary);
  char header[8] = {};
  if (!file || !file.read(header, sizeof header)) return false;
  for (const char byte : header) {
    if (byte != 0) return true;
  }
  return false;
}

// The editor leaves an unfinished change of the game's to the game.
void CheckNoUnfinishedChange(const std::string& storePath) {
  if (HasUnfinishedChange(storePath)) {
    throw Failure("The store has an unfinished change in \"" + StoreJournalOf(storePath) +
                  "\". Start the game and quit it once, so that the change is finished or "
                  "undone; then edit.");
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
