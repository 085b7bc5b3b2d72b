/*
 * Reads one slot of a store without changing it. The slot readers open the store, build a
 * SlotCopies on it and call CheckCopiesAgree before they take anything, so that no value comes
 * from a slot whose copies are in dispute. They use the loaded save while the store is still open
 * and hand back results of their own.
 */
#include "operations/ReadSlot.h"

#include "operations/Checks.h"
#include "operations/SlotCopies.h"
#include "save/LoadCheck.h"
#include "save/SaveText.h"

namespace quillmarch {

SlotRead ReadSlot(const StoreLocation& location, Slot slot) {
  Store store = OpenStoreToRead(location.storePath);
  const SlotCopies copies(store, location, slot);
  copies.CheckCopiesAgree();
  SlotRead read;
  copies.WithLoadedDocument([&](SaveDocument& save) {
    read.values = ScanFields(save.Lookup());
    read.newerFormat = NewerFormat(save);
    read.mods = ModsOf(save.Lookup());
    for (const LoadFinding& finding : CheckSave(save)) {
      // Only the first error is kept. Warnings are passed over, and so is the newer game's
      // finding, which `newerFormat` already tells.
      if (finding.severity != LoadFinding::Severity::kError) continue;
      read.loadError = FindingText(finding);
      break;
    }
  });
  read.readFrom = copies.LoadedFile();
  return read;
}

std::vector<std::string> ReadNotes(const SlotRead& read, Slot slot) {
  const std::string whose = "Slot " + std::string(SlotName(slot)) + "'s save";
  std::vector<std::string> notes;
  if (read.newerFormat)
    notes.push_back(whose + " was " + NewerFormatWords(*read.newerFormat) + ".");
  if (!read.mods.empty()) notes.push_back(whose + " was made with " + ModsWords(read.mods) + ".");
  return notes;
}

void WithSlotSave(const StoreLocation& location, Slot slot,
                  const std::function<void(SaveDocument& save, const std::string& readFrom)>& work,
                  DamagedSaves damaged) {
  Store store = OpenStoreToRead(location.storePath);
  const SlotCopies copies(store, location, slot);
  copies.CheckCopiesAgree();
  // Thrown before `work` is called, so `work` can count on there being a save.
  if (copies.Empty()) throw NoSave(slot);
  const std::string& readFrom = copies.LoadedFile();
  copies.WithLoadedDocument([&](SaveDocument& save) { work(save, readFrom); }, damaged);
}

SlotText ReadSlotText(const StoreLocation& location, Slot slot, DamagedSaves damaged) {
  Store store = OpenStoreToRead(location.storePath);
  const SlotCopies copies(store, location, slot);
  copies.CheckCopiesAgree();
  if (copies.Empty()) throw NoSave(slot);
  return {copies.LoadedSaveUtf8(damaged), copies.LoadedFile()};
}

std::vector<StaffMember> ReadSlotStaff(const StoreLocation& location, Slot slot) {
  std::vector<StaffMember> staff;
  // The document is lent for the length of the callback only, so the list is carried out through
  // `staff`.
  WithSlotSave(location, slot,
               [&](SaveDocument& save, const std::string&) { staff = ReadStaff(save.Text()); });
  return staff;
}

// The store is a temporary that ends with this statement, which closes it again.
void CheckStoreOpens(const StoreLocation& location) { OpenStoreToRead(location.storePath); }

}  // namespace quillmarch
