#include "operations/SlotDiff.h"

#include "common/Failure.h"
#include "operations/Backups.h"
#include "operations/ReadSlot.h"
#include "operations/SlotCopies.h"
#include "operations/SlotPackage.h"
#include "save/JsonDiff.h"
#include "store/Store.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

// The backup named, or the newest sound one of this slot of this store.
Backup FindBackup(const std::string& root, const std::string& id, const StoreLocation& location,
                  Slot slot) {
  // A backup names its files as AbsolutePath makes them, however the location was written.
  const std::string store = AbsolutePath(location.storePath);
  for (const Backup& backup : ListBackups(root)) {
    if (!id.empty() ? backup.id != id
                    : backup.damage || backup.slot != slot || StoreFileOf(backup) == nullptr ||
                          StoreFileOf(backup)->originalPath != store)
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

// The size of the slot's save in the store at `path`, as stored; none where it holds none.
std::optional<std::uint64_t> SavedBytes(const std::string& path, Slot slot) {
  Store store = OpenStoreToRead(path);
  const std::optional<Store::Row> row = store.LastRow(SlotKey(slot));
  if (!row || row->size == 0) return std::nullopt;
  return row->size;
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
      diff.against = "backup " + backup.id;
      const std::string copy = CopyPath(backup, *StoreFileOf(backup));
      if (!SavedBytes(copy, slot)) {
        // The slot was empty then (a copy or import filled it since): all of its save is new.
        diff.againstEmpty = true;
        diff.changes.push_back({PathText({}, {}), "", ReadSlotText(location, slot).save});
        return diff;
      }
      before = ReadSlotText(StoreLocation(copy), slot).save;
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

std::string ChangeLine(const ValueChange& change, std::size_t longest) {
  const auto shown = [&](const std::string& json) {
    if (json.empty()) return std::string("(none)");
    if (json.size() <= longest) return json;
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(json[cut]) & 0xC0U) == 0x80U) --cut;
    return json.substr(0, cut) + "...";
  };
  return change.path + ": " + shown(change.before) + " -> " + shown(change.after);
}

namespace {

// The slot's save in the store at `path` (none where the slot holds none), or why it is not
// read: too big to be worth a diff.
struct NotedSave {
  std::optional<std::string> text;
  bool tooBig = false;
};

NotedSave SaveToNote(const std::string& path, Slot slot) {
  NotedSave save;
  const std::optional<std::uint64_t> bytes = SavedBytes(path, slot);
  if (!bytes) return save;
  save.tooBig = *bytes > kLargestNotedSave;
  if (!save.tooBig) save.text = ReadSlotText(StoreLocation(path), slot).save;
  return save;
}

}  // namespace

std::vector<std::string> NoteWhatChanged(const std::string& storePath, Slot slot, Backup& backup) {
  std::vector<std::string> lines;
  try {
    const BackupFile* copy = StoreFileOf(backup);
    if (copy == nullptr) return lines;
    const NotedSave before = SaveToNote(CopyPath(backup, *copy), slot);
    const NotedSave after = SaveToNote(storePath, slot);
    if (before.tooBig || after.tooBig) return lines;
    if (!before.text && !after.text) return lines;
    if (!before.text) {
      lines.push_back("slot " + std::string(SlotName(slot)) + ": filled (it held no save)");
    } else if (!after.text) {
      lines.push_back("slot " + std::string(SlotName(slot)) + ": emptied (it holds no save now)");
    } else {
      for (const ValueChange& change : DiffJson(*before.text, *after.text))
        lines.push_back(ChangeLine(change, 80));
    }
  } catch (const Failure&) {
    // Only a note: the change is done whether or not it can say what it did.
    return {};
  }
  NoteChanges(backup, lines);
  return lines;
}

}  // namespace quillmarch
