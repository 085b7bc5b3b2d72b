/*
 * Picks the backups that belong to one slot of one store file and turns each into a list entry: a
 * summary line, the full details and whether it may be restored. The order of the input is kept,
 * and the chosen entry is held as an index into the filtered list, not into `backups`.
 */
#include "window/History.h"

#include "system/Files.h"
#include "window/ReportText.h"

namespace quillmarch::window {
namespace {

// "2026-12-16 02:30 UTC, before a change: company.cash: 5 -> 7 and 2 more (kept): note".
std::string LineOf(const Backup& backup) {
  std::string line = ShownTime(backup.time);
  line += backup.reason == BackupReason::kWrite ? ", before a change" : ", before a restore";
  if (!backup.changes.empty()) {
    line += ": " + backup.changes.front();
    // With three changes the line shows the first and then " and 2 more".
    if (backup.changes.size() > 1)
      line += " and " + std::to_string(backup.changes.size() - 1) + " more";
  }
  if (backup.damage) line += " (damaged)";
  if (backup.kept) line += " (kept)";
  if (!backup.note.empty()) line += " \u2014 " + backup.note;
  return line;
}

bool SameFile(const std::string& a, const std::string& b) {
  return a == b || CanonicalPath(a) == CanonicalPath(b);
}

}  // namespace

HistoryChoice HistoryOf(const std::vector<Backup>& backups, Slot slot, const std::string& storePath,
                        const std::optional<std::string>& chosen) {
  HistoryChoice choice;
  choice.slot = slot;
  for (const Backup& backup : backups) {
    const BackupFile* store = StoreFileOf(backup);
    if (backup.slot != slot || store == nullptr || !SameFile(store->originalPath, storePath))
      continue;
    // The size before the push is the index this entry is about to get.
    if (backup.id == chosen) choice.chosen = choice.entries.size();
    choice.entries.push_back({backup.id, LineOf(backup), Lines(BackupLines(backup)), backup.kept,
                              backup.note, !backup.damage && !backup.unfinished});
  }
  // No ID given, or one that the filter left out, falls back to the first entry; an empty list
  // leaves `chosen` none.
  if (!choice.chosen && !choice.entries.empty()) choice.chosen = 0;
  if (choice.entries.empty())
    choice.empty = "No backup of slot " + std::string(SlotName(slot)) + " of " + storePath +
                   " yet: every change takes one first.";
  return choice;
}

std::string RestoreAnywayQuestion(const std::string& refusal) {
  return refusal +
         " Restore it anyway? The slot as it is now is backed up first, and Undo puts it back.";
}

}  // namespace quillmarch::window
