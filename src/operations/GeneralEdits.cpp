/*
 * Applies the same header edits to the store's and the cloud's copy of the game's "general" text,
 * in memory, and hands the copies that changed to a ChangeSet as one row and one file.
 */
#include "operations/GeneralEdits.h"

#include "save/SlotHeader.h"
#include "save/StoredValue.h"

namespace quillmarch {

GeneralEdits::GeneralEdits(const SlotCopies& copies)
    : store_(copies.StoreGeneralBytes()),
      cloud_(copies.CloudGeneral()),
      cloudPath_(copies.CloudGeneralPath()) {}

// Edits add up: a result replaces the text that the next edit reads, while an edit that returns
// nothing leaves both text and flag alone. `refusal` goes with the store's copy only.
void GeneralEdits::Edit(const std::function<std::optional<std::string>(const std::string&)>& edit,
                        const std::string& refusal) {
  if (std::optional<std::string> general = EditStoredGeneral(store_, edit, refusal)) {
    store_ = std::move(general);
    storeChanged_ = true;
  }
  if (!cloud_) return;
  if (std::optional<std::string> general = edit(*cloud_)) {
    cloud_ = std::move(general);
    cloudChanged_ = true;
  }
}

void GeneralEdits::SetHeader(SlotEntry entry, const std::optional<std::string>& header) {
  Edit([&](const std::string& text) { return GeneralWithHeader(text, entry, header); },
       "Cannot set the header of slot " + EntryName(entry) +
           " in the store's \"general\": it is not text the editor can keep whole");
}

void GeneralEdits::ShowSave(Slot slot, const FieldValues& values,
                            const std::optional<std::string>& nameJson) {
  Edit([&](const std::string& text) { return GeneralShowingSave(text, slot, values, nameJson); },
       "Cannot change the header of slot " + std::string(SlotName(slot)) +
           " in the store's \"general\": it is not text the editor can keep whole");
}

// Call this after the last edit: it moves the texts out, so a later edit would start from a
// moved-from string.
void GeneralEdits::Plan(ChangeSet& planned) {
  if (storeChanged_) planned.rows.push_back({kGeneralKey, std::move(*store_)});
  if (cloudChanged_) planned.files.push_back({*cloudPath_, std::move(*cloud_)});
  storeChanged_ = cloudChanged_ = false;
}

}  // namespace quillmarch
