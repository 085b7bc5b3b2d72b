#pragma once

#include <optional>
#include <string>
#include <vector>

#include "locate/StoreLocation.h"
#include "save/Slot.h"
#include "save/SlotHeader.h"

namespace quillmarch {

// What one slot holds, as the game's load screen shows it.
struct SlotSummary {
  Slot slot = Slot::k1;
  bool empty = true;  // no save in the slot
  HeaderFacts facts;
  std::string file;  // where the facts come from
};

// Every slot of a store, from the copies the game loads: a header from the cloud's `general`
// where its version is higher (or the store's lacks it), else from the store's `general`,
// else from the plain key; a save without any header shows its own name, cash and fans.
std::vector<SlotSummary> SummariseSlots(const StoreLocation& location);

// A slot's facts as one line each: the company, cash, fans, the game date, when it was saved;
// "No save" for an empty slot.
std::string SlotTip(const SlotSummary& summary);

}  // namespace quillmarch
