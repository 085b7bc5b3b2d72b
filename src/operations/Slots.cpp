/*
 * Builds a summary for each slot of a store and turns a summary into the lines of a tip. One
 * opened store serves every slot: its copies are compared, the header supplies the facts, and the
 * loaded save is then checked for damage. A save without a header supplies its own facts instead.
 */
#include "operations/Slots.h"

#include "operations/SlotCopies.h"
#include "save/LoadCheck.h"
#include "save/SaveText.h"

namespace quillmarch {
namespace {

// The facts of a save that has no header: its own name, cash and fans.
HeaderFacts FactsOfSave(const FieldValues& values) {
  HeaderFacts facts;
  facts.name = values[kNameField];
  facts.cash = values[kCashField];
  facts.fans = values[kFansField];
  return facts;
}

SlotSummary Summarise(const SlotCopies& copies) {
  // The values follow the order in which SlotSummary declares its members; `file` starts as the
  // loaded save's and gives way to the header's below.
  SlotSummary summary{copies.slot(), copies.Empty(), {}, copies.LoadedFile(), false, {}, {}};
  if (summary.empty) return summary;
  switch (copies.HowCopiesDisagree()) {
    case SlotCopies::Disagreement::kNone:
      break;
    case SlotCopies::Disagreement::kDates:
      summary.warning = kCopiesDisagreeNote;
      break;
    case SlotCopies::Disagreement::kContent:
      summary.warning = kCopiesDifferNote;
      break;
  }
  // Derived from the warning, so that the flag and the text cannot contradict each other.
  summary.copiesDisagree = summary.warning.has_value();
  const std::optional<SlotCopies::Header> header = copies.ShownHeader();
  if (header) {
    summary.facts = ReadHeaderFacts(header->text);
    summary.file = header->file;
  }
  // The header may look well where the save is not: each save is checked as the game's load
  // starts, by JSON.parse.
  copies.WithLoadedDocument(
      [&](SaveDocument& save) {
        // Damage rules out the scan: a damaged save without a header keeps empty facts, and its
        // tip begins "(no name)".
        if (save.Damage())
          summary.damaged = save.Damage()->what;
        else if (!header)
          summary.facts = FactsOfSave(ScanFields(save.Lookup()));
      },
      DamagedSaves::kTake);
  return summary;
}

}  // namespace

std::vector<SlotSummary> SummariseSlots(const StoreLocation& location) {
  Store store = OpenStoreToRead(location.storePath);
  std::vector<SlotSummary> summaries;
  summaries.reserve(kSlots.size());
  for (const Slot slot : kSlots) summaries.push_back(Summarise(SlotCopies(store, location, slot)));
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
  // The full stop is added here, so the damage and warning texts come without one.
  if (summary.damaged) tip += "\nDamaged: " + *summary.damaged + ".";
  if (summary.warning) tip += "\nWarning: " + *summary.warning + ".";
  return tip;
}

}  // namespace quillmarch
