#include "save/Slot.h"

namespace quillmarch {

std::string_view SlotName(Slot slot) {
  static constexpr std::array<std::string_view, kSlots.size()> kNames{"1", "2", "3",
                                                                      "4", "5", "auto"};
  return kNames.at(static_cast<std::size_t>(slot));
}

std::string SlotKey(Slot slot) { return "slot_" + std::string(SlotName(slot)); }

std::optional<Slot> ParseSlot(std::string_view name) {
  for (const Slot slot : kSlots) {
    if (SlotName(slot) == name) return slot;
  }
  return std::nullopt;
}

}  // namespace quillmarch
