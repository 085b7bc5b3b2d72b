#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/Slot.h"
#include "system/Environment.h"

namespace quillmarch {

// Copies of the game's files taken before the editor changes them, one folder per change,
// named by time and slot, with a manifest of the slot, why it was taken, and where each file
// came from. A backup belongs to one slot: a restore puts back that slot's entries only.
struct BackupFile {
  enum class Kind { kStore, kCloud };
  Kind kind;
  std::string name;          // in the backup folder
  std::string originalPath;  // where it came from (absolute), and where a restore puts it back
  // Of the copy when it was taken, to know it undamaged: a Fingerprint (16 hex digits); a
  // SHA-256 (64) in backups of versions 3 to 5; empty in older ones.
  std::string digest;
  // A cloud file the change was to make: there was none to copy, and putting the backup back
  // removes the file again.
  bool absent = false;
};

// Why a backup was taken: before a Write, or before a restore (so that it can be undone).
enum class BackupReason { kWrite, kBeforeRestore };

struct Backup {
  std::string id;  // the folder's name
  std::string folder;
  std::vector<BackupFile> files;
  std::optional<Slot> slot;  // none: a backup that names no slot
  BackupReason reason = BackupReason::kWrite;
  std::string time;  // when it was taken, UTC: "2026-12-16T02:30:12.345Z"
  // The header date the change left in the slot, where it gave the header a new one (a copy
  // or import); a slot whose header has that date holds what the change left.
  std::optional<std::string> headerDateAfter;
  // Why the backup cannot be read (no manifest, or one this program cannot read); none for a
  // sound one. A damaged backup is listed, never restored.
  std::optional<std::string> damage;
  // It holds the journal of a change that has not finished (see Journal.h): never restored
  // or removed as an old backup until that change is put back.
  bool unfinished = false;
  // What the change did to the slot's save, one line a value ("company.cash: 5 -> 7"), noted
  // once it was done (kChangesFile); empty where nothing was noted.
  std::vector<std::string> changes;
  // Kept by the player (KeepBackup): never pushed out by the newest kBackupsKept.
  bool kept = false;
  std::string note{};  // the player's own words for it (NoteBackup); "" none
};

// The journal file in a backup folder, there while its change is under way.
inline constexpr const char* kJournalFile = "journal.txt";

// The note of what a backup's change did, beside its manifest. Not part of the backup: it is
// written after the change, and a backup without it is whole.
inline constexpr const char* kChangesFile = "changes.txt";

// The marks a player gives a backup, beside its manifest (not part of it: a backup without them
// is whole): kept, and a note.
inline constexpr const char* kKeptFile = "kept.txt";
inline constexpr const char* kNoteFile = "note.txt";

// How many backups are kept; older ones are removed when a new one is made (those the player
// kept aside: they neither count nor go).
inline constexpr std::size_t kBackupsKept = 30;

// Now, UTC, as a backup records its time and the game dates a header:
// "2026-12-16T02:30:12.345Z".
std::string UtcNow();

// Where this system keeps the editor's backups.
std::string BackupRoot(const Environment& environment);

// Copies the files into a new backup folder under `root`, each flushed to the disk, with the
// manifest. The slot and the reason end the folder's name ("slot_1", "slot_1-before-restore").
// The folder is made under a hidden name and takes its own only when whole (with the
// change's journal, where `journal` is given: made from the backup's files), so that a
// half-made backup is never listed, restored or counted; the next change removes it.
Backup CreateBackup(const std::string& root, Slot slot, BackupReason reason,
                    const std::vector<BackupFile>& files,
                    const std::optional<std::string>& headerDateAfter = std::nullopt,
                    const std::function<std::string(const Backup&)>& journal = {});
// Removes the half-made backups a change cut short left under `root`.
void RemoveHalfMadeBackups(const std::string& root);
// Removes a backup that keeps nothing worth keeping: its change never happened.
void DiscardBackup(const Backup& backup);
// Removes the oldest backups beyond kBackupsKept (one whose change is unfinished stays).
void PruneBackups(const std::string& root);

// Notes what the backup's change did (`lines`) in its folder. A note that cannot be written is
// left out: the change itself is done and kept.
void NoteChanges(Backup& backup, std::vector<std::string> lines);

// Marks the backup `id` under `root` kept (or no longer), or gives it a note ("" takes the note
// away); each written whole. Throws Failure naming a backup that is not there.
void KeepBackup(const std::string& root, const std::string& id, bool keep = true);
void NoteBackup(const std::string& root, const std::string& id, const std::string& note);

// Every backup under `root`, the newest first, damaged ones among them.
std::vector<Backup> ListBackups(const std::string& root);

// "2026-12-16 02:30 UTC" from a backup's time, as messages and the window's History show it.
std::string ShownTime(const std::string& time);

// What a backup's change did to the save, as noted, a line each after `indent`: "what
// changed:", then the first kChangesShown values, then how many more and where they are.
inline constexpr std::size_t kChangesShown = 12;
std::vector<std::string> WhatChangedLines(const Backup& backup, std::string_view indent);
// What the command line's `backups` and the window's History show of one backup, a line each:
// its ID (and whether it is kept), its note, why it cannot be used, where each of its files
// belongs, and what its change did.
std::vector<std::string> BackupLines(const Backup& backup);

// Where the backup keeps its copy of one of its files.
std::string CopyPath(const Backup& backup, const BackupFile& file);
// The backup's copy of the store; null for a backup that holds none.
const BackupFile* StoreFileOf(const Backup& backup);

// Refuses, naming the file, a backup whose copies are not the files it took: each copy's digest
// against the manifest's (older backups have none, and are checked otherwise).
void CheckBackupWhole(const Backup& backup);

}  // namespace quillmarch
