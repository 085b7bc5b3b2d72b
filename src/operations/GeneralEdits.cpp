#include "operations/GeneralEdits.h"

#include "save/SlotHeader.h"
#include "save/StoredValue.h"

namespace quillmarch {

GeneralEdits::GeneralEdits(const SlotCopies& copies)
    : store_(copies.StoreGeneralBytes()),
      cloud_(copies.CloudGeneral()),
      cloudPath_(copies.CloudGeneralPath()) {}

void GeneralEdits::SetHeader(SlotEntry entry, const std::optional<std::string>& header) {
  if (std::optional<std::string> general = EditStoredGeneral(
          store_, [&](const std::string& text) { return GeneralWithHeader(text, entry, header); },
          "Cannot set the header of slot " + EntryName(entry) +
              " in the store's \"general\": it is not text the editor can keep whole")) {
    store_ = std::move(general);
    storeChanged_ = true;
  }
  if (!cloud_) return;
  if (std::optional<std::string> general = GeneralWithHeader(*cloud_, entry, header)) {
    cloud_ = std::move(general);
    cloudChanged_ = true;
  }
}

void GeneralEdits::ShowSave(Slot slot, const FieldValues& values) {
  if (std::optional<std::string> general = EditStoredGeneral(
          store_, [&](const std::string& text) { return GeneralShowingSave(text, slot, values); },
          "Cannot change the header of slot " + std::string(SlotName(slot)) +
              " in the store's \"general\": it is not text the editor can keep whole")) {
    store_ = std::move(general);
    storeChanged_ = true;
  }
  if (!cloud_) return;
  if (std::optional<std::string> general = GeneralShowingSave(*cloud_, slot, values)) {
    cloud_ = std::move(general);
    cloudChanged_ = true;
  }
}

void GeneralEdits::Plan(ChangeSet& planned) {
  if (storeChanged_) planned.rows.push_back({kGeneralKey, std::move(*store_)});
  if (cloudChanged_) planned.files.push_back({*cloudPath_, std::move(*cloud_)});
  storeChanged_ = cloudChanged_ = false;
}

}  // namespace quillmarch
