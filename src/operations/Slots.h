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
  // The two `general` copies disagree about the slot's date: the game will ask which to load.
  bool copiesDisagree = false;
};

// What the window and the command line say of a slot whose copies disagree.
inline constexpr const char* kCopiesDisagreeNote =
    "the store and Steam Cloud disagree; the game will ask which to load";

// Every slot of a store, as the game's load screen shows it (see SlotCopies): from the
// headers and the saves' sizes; only a save without any header is scanned for its own name,
// cash and fans.
std::vector<SlotSummary> SummariseSlots(const StoreLocation& location);

// A slot's facts as one line each: the company, cash, fans, the game date, when it was saved;
// "No save" for an empty slot.
std::string SlotTip(const SlotSummary& summary);

}  // namespace quillmarch
