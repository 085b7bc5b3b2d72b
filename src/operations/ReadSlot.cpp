#include "operations/ReadSlot.h"

#include "operations/Checks.h"
#include "operations/GameFiles.h"
#include "save/SaveText.h"
#include "save/StoredValue.h"
#include "store/Store.h"
#include "system/Files.h"

namespace quillmarch {

SlotRead ReadSlot(const StoreLocation& location, Slot slot) {
  Store store(location.storePath);
  if (location.cloudFolder) {
    CheckCopiesAgree(GeneralText(LastValue(store, kGeneralKey)),
                     ReadWholeFile(CloudFile(*location.cloudFolder, kGeneralKey)), slot);
    // The game loads the cloud's copy first and falls back to the store's.
    const std::string cloudPath = CloudFile(*location.cloudFolder, SlotKey(slot));
    const std::optional<std::string> cloud = ReadWholeFile(cloudPath);
    if (cloud && !cloud->empty()) return {ScanFields({*cloud, TextEncoding::kUtf8}), cloudPath};
  }
  // Every row that matches the slot key is read; the last one gives the values.
  std::optional<FieldValues> values;
  store.ForEachValue(SlotKey(slot), [&](std::string_view bytes) {
    values.reset();
    if (!bytes.empty()) values = ScanFields(StoredValue(bytes).Text());
  });
  if (!values) throw NoSave(slot);
  return {*values, location.storePath};
}

void CheckStoreOpens(const StoreLocation& location) { Store store(location.storePath); }

}  // namespace quillmarch
