#include "operations/SlotDiff.h"

#include "common/Failure.h"
#include "operations/Backups.h"
#include "operations/ReadSlot.h"
#include "operations/SlotPackage.h"
#include "save/JsonDiff.h"

namespace quillmarch {
namespace {

// The backup named, or the newest sound one of this slot of this store.
Backup FindBackup(const std::string& root, const std::string& id, const StoreLocation& location,
                  Slot slot) {
  for (const Backup& backup : ListBackups(root)) {
    if (!id.empty() ? backup.id != id
                    : backup.damage || backup.slot != slot || StoreFileOf(backup) == nullptr ||
                          StoreFileOf(backup)->originalPath != location.storePath)
      continue;
    if (backup.damage) throw Failure("Backup " + id + " cannot be read: " + *backup.damage);
    if (StoreFileOf(backup) == nullptr)
      throw Failure("Backup " + id + " holds no copy of a store to compare with");
    return backup;
  }
  if (!id.empty()) throw Failure("There is no backup " + id + " in \"" + root + "\"");
  throw Failure("There is no backup of slot " + std::string(SlotName(slot)) + " of " +
                location.storePath + " in \"" + root + "\"");
}

}  // namespace

SlotDiff DiffSlot(const StoreLocation& location, Slot slot, const DiffAgainst& against,
                  const std::string& backupRoot) {
  SlotDiff diff;
  std::string before;
  switch (against.kind) {
    case DiffAgainst::Kind::kBackup: {
      const Backup backup = FindBackup(backupRoot, against.backupId, location, slot);
      CheckBackupWhole(backup);
      before = ReadSlotText(StoreLocation(CopyPath(backup, *StoreFileOf(backup))), slot).save;
      diff.against = "backup " + backup.id;
      break;
    }
    case DiffAgainst::Kind::kFile:
      before = ReadExportFile(against.file).main.save;
      diff.against = against.file;
      break;
    case DiffAgainst::Kind::kSlot:
      before = ReadSlotText(location, against.slot).save;
      diff.against = "slot " + std::string(SlotName(against.slot));
      break;
  }
  diff.changes = DiffJson(before, ReadSlotText(location, slot).save);
  return diff;
}

}  // namespace quillmarch
