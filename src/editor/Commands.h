#pragma once

#include <vector>

#include "editor/SaveFields.h"
#include "editor/Slot.h"
#include "editor/StoreLocation.h"

namespace quillmarch {

// Read: the values of one slot's save. Fails when the store cannot be read, or when the slot
// holds no save (no row, or an empty value).
FieldValues ReadSlot(const StoreLocation& location, Slot slot);

// Write: puts the edits into one slot's save, in one transaction, and hands back what changed.
// Fails, changing nothing, when the slot holds no save the editor knows or an edit cannot be
// made. A Write that changes no value leaves the store as it was, byte for byte.
std::vector<FieldChange> WriteSlot(const StoreLocation& location, Slot slot,
                                   const FieldEdits& edits);

// Opens the store and closes it again: fails as Read would when it cannot be opened.
void CheckStoreOpens(const StoreLocation& location);

}  // namespace quillmarch
