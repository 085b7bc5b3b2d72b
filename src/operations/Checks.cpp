#include "operations/Checks.h"

#include <fstream>

#include "save/SlotHeader.h"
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

void CheckCopiesAgree(const std::optional<std::string>& storeGeneral,
                      const std::optional<std::string>& cloudGeneral, Slot slot) {
  if (!storeGeneral || !cloudGeneral) return;
  const std::optional<std::string> local = GeneralHeader(*storeGeneral, slot);
  const std::optional<std::string> cloud = GeneralHeader(*cloudGeneral, slot);
  if (!local || !cloud) return;
  const std::optional<std::string> localDate = HeaderDate(*local);
  const std::optional<std::string> cloudDate = HeaderDate(*cloud);
  if (localDate == cloudDate) return;
  throw Failure("The game keeps two copies of slot " + std::string(SlotName(slot)) +
                " that disagree: the store's is dated " + localDate.value_or("(none)") +
                ", the Steam Cloud's " + cloudDate.value_or("(none)") +
                ", so the game would ask which to load. Start the game, load the slot, save and "
                "quit; then edit it here.");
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
  if (!CanReplace(path)) throw Failure("Cannot write \"" + path + "\": it is read-only.");
  const std::string folder = Utf8FromPath(PathFromUtf8(path).parent_path());
  if (!CanCreateIn(folder))
    throw Failure("Cannot write in the folder \"" + folder + "\": it is read-only.");
}

}  // namespace quillmarch
