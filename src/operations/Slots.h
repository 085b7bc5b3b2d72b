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
  // The store's and the Steam Cloud's copies disagree (SlotCopies::HowCopiesDisagree), and
  // what the window and the command line say of it; none where they agree.
  bool copiesDisagree = false;
  std::optional<std::string> warning;
  // Why the game cannot load the slot's save at all (FindSaveDamage); none where it can.
  std::optional<std::string> damaged;
};

// What the window and the command line say of a slot whose copies disagree: about the date
// (the game will ask), or about what they hold.
inline constexpr const char* kCopiesDisagreeNote =
    "the store and Steam Cloud disagree; the game will ask which to load";
inline constexpr const char* kCopiesDifferNote =
    "the store and Steam Cloud hold different saves; the game loads the Steam Cloud's";

// Every slot of a store, as the game's load screen shows it (see SlotCopies): from the
// headers; each save is checked as JSON.parse reads it (a damaged one is marked), and one
// without any header is scanned for its own name, cash and fans.
std::vector<SlotSummary> SummariseSlots(const StoreLocation& location);

// A slot's facts as one line each: the company, cash, fans, the game date, when it was saved;
// "No save" for an empty slot.
std::string SlotTip(const SlotSummary& summary);

}  // namespace quillmarch
