#include "operations/ReadSlot.h"

#include "operations/Checks.h"
#include "operations/GameFiles.h"
#include "save/SaveText.h"
#include "save/StoredValue.h"
#include "store/Store.h"
#include "system/Files.h"

namespace quillmarch {

namespace {

// The text of the save the game would load for the slot, copied as it lies, and its file.
struct LoadedSave {
  std::string bytes;
  bool utf8 = true;  // else as the store keeps it
  std::string file;
};

// The cloud's copy of the slot, which the game loads first, where there is one; fails where
// the game would ask the player which copy to load.
std::optional<LoadedSave> CloudCopy(Store& store, const StoreLocation& location, Slot slot) {
  if (!location.cloudFolder) return std::nullopt;
  CheckCopiesAgree(GeneralText(LastValue(store, kGeneralKey)),
                   ReadWholeFile(CloudFile(*location.cloudFolder, kGeneralKey)), slot);
  const std::string cloudPath = CloudFile(*location.cloudFolder, SlotKey(slot));
  std::optional<std::string> cloud = ReadWholeFile(cloudPath);
  if (!cloud || cloud->empty()) return std::nullopt;  // the game falls back to the store's
  return LoadedSave{std::move(*cloud), true, cloudPath};
}

LoadedSave LoadSave(const StoreLocation& location, Slot slot) {
  Store store(location.storePath);
  if (std::optional<LoadedSave> cloud = CloudCopy(store, location, slot)) return std::move(*cloud);
  // Every row that matches the slot key is read, and one that cannot be decoded fails the
  // command; the last one counts.
  std::optional<std::string> stored;
  store.ForEachValue(SlotKey(slot), [&](std::string_view bytes) {
    stored.reset();
    if (bytes.empty()) return;
    const StoredValue decoded(bytes);
    stored = std::string(bytes);
  });
  if (!stored) throw NoSave(slot);
  return {std::move(*stored), false, location.storePath};
}

}  // namespace

SlotRead ReadSlot(const StoreLocation& location, Slot slot) {
  Store store(location.storePath);
  if (const std::optional<LoadedSave> cloud = CloudCopy(store, location, slot))
    return {ScanFields({cloud->bytes, TextEncoding::kUtf8}), cloud->file};
  // Every row that matches the slot key is read where SQLite holds it (a big save is not
  // copied); the last one gives the values.
  std::optional<FieldValues> values;
  store.ForEachValue(SlotKey(slot), [&](std::string_view bytes) {
    values.reset();
    if (!bytes.empty()) values = ScanFields(StoredValue(bytes).Text());
  });
  if (!values) throw NoSave(slot);
  return {*values, location.storePath};
}

std::vector<StaffMember> ReadSlotStaff(const StoreLocation& location, Slot slot) {
  const LoadedSave save = LoadSave(location, slot);
  return ReadStaff(save.utf8 ? save.bytes : StoredValue(save.bytes).ToUtf8());
}

void CheckStoreOpens(const StoreLocation& location) { Store store(location.storePath); }

}  // namespace quillmarch
