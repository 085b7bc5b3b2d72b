/*
 * Turns the outcome of a change into text lines or JSON, and the player's flags into the modes a
 * write takes. The text printers end each line themselves, while the two JSON writers append one
 * value to a JsonWriter the caller already has open, so a caller inside an object must write the
 * key first. WithChangeOptions wraps a whole change and rewords three kinds of refusal on their
 * way out.
 */
#include "cli/Printing.h"

#include "operations/Checks.h"

namespace quillmarch::cli {

void PrintWhatChanged(const Backup& backup, std::string_view indent, std::ostream& out) {
  for (const std::string& line : WhatChangedLines(backup, indent)) out << line << '\n';
}

void PrintChanges(const std::vector<FieldChange>& changes, const std::vector<std::string>& files,
                  bool dryRun, const std::optional<Backup>& backup, std::ostream& out) {
  for (const FieldChange& change : changes) {
    out << kSaveFields[change.field].id << ": " << change.oldValue << " -> " << change.newValue
        << '\n';
  }
  for (const std::string& file : files)
    out << (dryRun ? "would change: " : "changed: ") << file << '\n';
  if (backup) out << "backup: " << backup->folder << '\n';
}

void PrintValueChanges(const std::vector<ValueChange>& changes, std::ostream& out) {
  for (const ValueChange& change : changes) out << ChangeLine(change) << '\n';
}

void WriteValueChanges(const std::vector<ValueChange>& changes, JsonWriter& json) {
  json.BeginArray();
  for (const ValueChange& change : changes) {
    // An empty text means there is no value on that side. A stored null is the four characters
    // null, so it counts as present: before "" and after "null" gives "added", while "5" and
    // "null" gives "changed".
    const char* kind = change.before.empty()  ? "added"
                       : change.after.empty() ? "removed"
                                              : "changed";
    json.BeginObject().Key("path").String(change.path).Key("change").String(kind);
    if (!change.before.empty()) json.Key("before").Raw(change.before);
    if (!change.after.empty()) json.Key("after").Raw(change.after);
    json.EndObject();
  }
  json.EndArray();
}

void WriteBackupFolder(const std::optional<Backup>& backup, JsonWriter& json) {
  if (backup)
    json.String(backup->folder);
  else
    json.Null();
}

WriteMode ModeOf(const Options& options) {
  return options.dryRun ? WriteMode::kDryRun : WriteMode::kWrite;
}

CopiesThatDisagree Disagreeing(const Options& options) {
  return options.force ? CopiesThatDisagree::kWriteOver : CopiesThatDisagree::kRefuse;
}

// Hands back the change's own exit code. Failures of types other than the three caught here pass
// through unaltered.
int WithChangeOptions(const std::function<int()>& change) {
  try {
    return change();
  } catch (const DisagreeingCopies& failure) {
    throw failure.Adding("Or add --force to go on with the copy the game loads.").NothingChanged();
  } catch (const UnloadableEdit& failure) {
    throw failure.Adding("Add --force to write it anyway.").NothingChanged();
  } catch (const KindChangeRefused& failure) {
    throw failure.Adding("Add --change-type to change its kind.").NothingChanged();
  }
}

}  // namespace quillmarch::cli
