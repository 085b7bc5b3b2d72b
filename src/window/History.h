#pragma once

#include <optional>
#include <string>
#include <vector>

#include "operations/Backups.h"
#include "save/Slot.h"
#include "window/Outcome.h"

namespace quillmarch::window {

// The History dialog's list: of `backups` (ListBackups', the newest first), those of `slot` of
// the store at `storePath`, each with its line and what `backups` shows of it; the one whose ID
// is `chosen` chosen (the newest where it is none, or gone).
HistoryChoice HistoryOf(const std::vector<Backup>& backups, Slot slot, const std::string& storePath,
                        const std::optional<std::string>& chosen);

// The question before a restore over play the game saved since the backup: the refusal's words
// (`refusal`), then the question.
std::string RestoreAnywayQuestion(const std::string& refusal);

}  // namespace quillmarch::window
