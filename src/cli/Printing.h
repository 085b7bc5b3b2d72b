#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Command.h"
#include "cli/JsonWriter.h"
#include "operations/Backups.h"
#include "operations/SlotCopies.h"
#include "operations/SlotDiff.h"
#include "operations/WriteSlot.h"

namespace quillmarch::cli {

// What the changes of several commands print alike.

// What a backup's change did to the save, as noted: the first lines, then how many more.
void PrintWhatChanged(const Backup& backup, std::string_view indent, std::ostream& out);
// What a change did: each field, each file ("changed: " or "would change: "), the backup
// taken before it.
void PrintChanges(const std::vector<FieldChange>& changes, const std::vector<std::string>& files,
                  bool dryRun, const std::optional<Backup>& backup, std::ostream& out);
// Value changes as lines: "company.cash: 5 -> 7".
void PrintValueChanges(const std::vector<ValueChange>& changes, std::ostream& out);
// The same as a JSON array of objects with path, change ("added", "removed" or "changed"),
// before and after: a value added has no before, one removed no after (a null there is a
// value null).
void WriteValueChanges(const std::vector<ValueChange>& changes, JsonWriter& json);
// The backup's folder, or null.
void WriteBackupFolder(const std::optional<Backup>& backup, JsonWriter& json);

WriteMode ModeOf(const Options& options);
// What a change does with copies of a slot that disagree: --force goes on with the copy the
// game loads.
CopiesThatDisagree Disagreeing(const Options& options);
// Runs a change, adding to a refusal that an option would lift the option that lifts it.
int WithChangeOptions(const std::function<int()>& change);

}  // namespace quillmarch::cli
