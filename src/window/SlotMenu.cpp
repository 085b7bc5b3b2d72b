/*
 * Picks the slots a save may be copied to, and finds a slot's caption in the box that stands for
 * it.
 */
#include "window/SlotMenu.h"

#include "window/Controls.h"

namespace quillmarch::window {

std::vector<Slot> CopyTargets(Slot from) {
  std::vector<Slot> targets;
  for (const Slot slot : kSlots) {
    if (slot != from && slot != Slot::kAuto) targets.push_back(slot);
  }
  return targets;
}

std::string SlotCaption(Slot slot) {
  for (const auto& [control, boxSlot] : kSlotChecks) {
    if (boxSlot == slot) return std::string(InfoOf(control).caption);
  }
  // Reached for a slot that kSlotChecks gives no box.
  return "Slot " + std::string(SlotName(slot));
}

}  // namespace quillmarch::window
