#include "operations/Slots.h"

#include "operations/GameFiles.h"
#include "save/SaveText.h"
#include "save/StoredValue.h"
#include "store/Store.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

bool HoldsText(const std::optional<std::string>& bytes) { return bytes && !bytes->empty(); }

// The facts of a save that has no header: its own name, cash and fans.
HeaderFacts FactsOfSave(const FieldValues& values) {
  HeaderFacts facts;
  facts.name = values[kNameField];
  facts.cash = values[kCashField];
  facts.fans = values[kFansField];
  return facts;
}

}  // namespace

std::vector<SlotSummary> SummariseSlots(const StoreLocation& location) {
  Store store(location.storePath);
  const std::optional<std::string> storeGeneral = GeneralText(LastValue(store, kGeneralKey));
  std::optional<std::string> cloudGeneral;
  std::string cloudGeneralPath;
  if (location.cloudFolder) {
    cloudGeneralPath = CloudFile(*location.cloudFolder, kGeneralKey);
    cloudGeneral = ReadWholeFile(cloudGeneralPath);
  }
  const double storeVersion = storeGeneral ? GeneralVersion(*storeGeneral) : 0;
  const double cloudVersion = cloudGeneral ? GeneralVersion(*cloudGeneral) : 0;

  std::vector<SlotSummary> summaries;
  for (const Slot slot : kSlots) {
    SlotSummary summary{slot, true, {}, location.storePath};
    std::optional<std::string> cloudSave;
    std::string cloudSavePath;
    if (location.cloudFolder) {
      cloudSavePath = CloudFile(*location.cloudFolder, SlotKey(slot));
      cloudSave = ReadWholeFile(cloudSavePath);
    }
    const std::optional<std::string> storeSave = LastValue(store, SlotKey(slot));
    summary.empty = !HoldsText(cloudSave) && !HoldsText(storeSave);
    if (summary.empty) {
      summaries.push_back(std::move(summary));
      continue;
    }
    const std::optional<std::string> inCloud =
        cloudGeneral ? GeneralHeader(*cloudGeneral, slot) : std::nullopt;
    const std::optional<std::string> inStore =
        storeGeneral ? GeneralHeader(*storeGeneral, slot) : std::nullopt;
    const std::optional<std::string> plain = LastValue(store, SlotName(slot));
    if (inCloud && (cloudVersion > storeVersion || !inStore)) {
      summary.facts = ReadHeaderFacts(*inCloud);
      summary.file = cloudGeneralPath;
    } else if (inStore) {
      summary.facts = ReadHeaderFacts(*inStore);
    } else if (HoldsText(plain)) {
      summary.facts = ReadHeaderFacts(StoredValue(*plain).ToUtf8());
    } else if (HoldsText(cloudSave)) {
      summary.facts = FactsOfSave(ScanFields({*cloudSave, TextEncoding::kUtf8}));
      summary.file = cloudSavePath;
    } else {
      summary.facts = FactsOfSave(ScanFields(StoredValue(*storeSave).Text()));
    }
    summaries.push_back(std::move(summary));
  }
  return summaries;
}

std::string SlotTip(const SlotSummary& summary) {
  if (summary.empty) return "No save";
  const HeaderFacts& facts = summary.facts;
  std::string tip = facts.name.value_or("(no name)");
  if (facts.cash) tip += "\nCash: " + *facts.cash;
  if (facts.fans) tip += "\nFans: " + *facts.fans;
  if (facts.currentWeek) {
    const GameDate date = GameDateOf(*facts.currentWeek);
    tip += "\nYear " + std::to_string(date.year) + ", month " + std::to_string(date.month) +
           ", week " + std::to_string(date.week);
  }
  if (facts.date) tip += "\nSaved " + *facts.date;
  return tip;
}

}  // namespace quillmarch
