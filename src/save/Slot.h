#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillmarch {

// A save slot of the game: 1 to 3 and auto in every version, 4 and 5 since 1.5.
enum class Slot { k1, k2, k3, k4, k5, kAuto };

inline constexpr std::array<Slot, 6> kSlots{Slot::k1, Slot::k2, Slot::k3,
                                            Slot::k4, Slot::k5, Slot::kAuto};

// "1" .. "5", "auto": how the player names the slot, and the key of its header.
std::string_view SlotName(Slot slot);
// The key of the slot's save in the store: "slot_1" .. "slot_auto".
std::string SlotKey(Slot slot);
std::optional<Slot> ParseSlot(std::string_view name);

// What a slot owns: its save, and the level snapshots 1 to kSnapshotLevels the game keeps
// beside it (the company as it was when it reached each level, to restart from there).
inline constexpr int kSnapshotLevels = 4;
struct SlotEntry {
  // A slot stands for its own save wherever an entry is asked for.
  SlotEntry(Slot ofSlot, int ofLevel = 0) : slot(ofSlot), level(ofLevel) {}  // NOLINT
  Slot slot;
  int level;  // 0: the slot's own save
};
// "1", or "1L2" for the slot's snapshot of level 2: the key of the entry's header.
std::string EntryName(SlotEntry entry);
// "slot_1", "slot_1L2": the key of the entry's save, and its cloud file's name.
std::string EntryKey(SlotEntry entry);

}  // namespace quillmarch
