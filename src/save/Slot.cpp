/*
 * Builds slot and snapshot names and keys from one table of names, which parsing searches too.
 */
#include "save/Slot.h"

namespace quillmarch {

std::string_view SlotName(Slot slot) {
  static constexpr std::array<std::string_view, kSlots.size()> kNames{"1", "2", "3",
                                                                      "4", "5", "auto"};
  // The table must follow the enum's order; a value past kAuto makes at() throw std::out_of_range.
  return kNames.at(static_cast<std::size_t>(slot));
}

std::string SlotKey(Slot slot) { return "slot_" + std::string(SlotName(slot)); }

std::string EntryName(SlotEntry entry) {
  std::string name(SlotName(entry.slot));
  if (entry.level > 0) name += "L" + std::to_string(entry.level);
  return name;
}

std::string EntryKey(SlotEntry entry) { return "slot_" + EntryName(entry); }

std::optional<Slot> ParseSlot(std::string_view name) {
  // Only an exact name matches: "Auto", "1L2" and an empty text give none.
  for (const Slot slot : kSlots) {
    if (SlotName(slot) == name) return slot;
  }
  return std::nullopt;
}

}  // namespace quillmarch
