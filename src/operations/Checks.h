#pragma once

#include <optional>
#include <string>

#include "common/Failure.h"
#include "save/Slot.h"

namespace quillmarch {

// The failures of a slot that holds no save, or none this editor knows.
Failure NoSave(Slot slot);
Failure NoKnownSave(Slot slot);

// The Steam build asks the player which copy to load when both `general` copies (UTF-8) hold
// the slot's header and their dates differ. The editor refuses to choose for them.
void CheckCopiesAgree(const std::optional<std::string>& storeGeneral,
                      const std::optional<std::string>& cloudGeneral, Slot slot);

// Refuses a store with a change SQLite never finished (see Checks.cpp).
void CheckNoUnfinishedChange(const std::string& storePath);

// Refuses a file this process may not replace, or whose folder takes no new file.
void CheckCanReplace(const std::string& path);

}  // namespace quillmarch
