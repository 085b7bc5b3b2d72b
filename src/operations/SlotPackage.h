#pragma once

#include <string>

#include "common/Failure.h"
#include "locate/StoreLocation.h"
#include "operations/Backups.h"
#include "operations/GameFiles.h"
#include "operations/SlotCopies.h"
#include "operations/WriteSlot.h"
#include "save/Achievements.h"
#include "save/Slot.h"
#include "save/SlotExport.h"

namespace quillmarch {

// Slot `slot` as the game shares one: the save the game loads and the header its load screen
// shows, with the level snapshots of the same company (by `company.uid`; a snapshot left from
// another company stays behind), each the UTF-8 text the game stored. Refuses, as Read does, a
// slot without a save, copies that disagree (unless `disagreeing` says to take the copy the game
// loads) and a store beside an unfinished journal.
SlotExport PackSlot(const StoreLocation& location, Slot slot,
                    CopiesThatDisagree disagreeing = CopiesThatDisagree::kRefuse);

// Reads and checks an export file (ReadExport): UTF-8, with or without a byte-order mark, or
// UTF-16 with one (an editor may save it so). Throws Failure naming the file.
SlotExport ReadExportFile(const std::string& file);
// The same for an import, which also refuses a save the load check calls an error (CheckSave):
// the game would refuse it in the slot, or fail soon after; `force` takes it anyway, as `set`
// takes an edit with --force.
SlotExport ReadExportFileToImport(const std::string& file, bool force = false);
// What the player is told of an export whose texts were not in the form the game writes.
inline constexpr std::string_view kCompactedNote =
    "The save in the file was not in the form the game writes (indented or with other line "
    "ends); it was stored compact, as the game stores it.";

// The export file's name for a slot: "<company>-slot<N>.gdtsave" (the company as the header
// names it, else the save), the company's name kept to
// letters, digits, spaces, '-' and '_' (anything else, '/' and '.' among them, becomes '_'),
// at most 60 bytes; "save" where that leaves nothing.
std::string ExportFileName(const SlotExport& slot);

// What a front end words with its own way over it: the command line names its flag, the window
// asks. Each message ends before that, without its full stop.
// An export file that is there already (`--out` names another, the window's dialog asks).
class ExportFileExists : public Failure {
 public:
  using Failure::Failure;
};
// A target slot that holds a save (`--replace`, or the window's question).
class SlotHoldsASave : public Failure {
 public:
  using Failure::Failure;
};

struct ExportResult {
  std::string file;
  std::string company;  // as the header names it, else the save
  int snapshots = 0;
};

// Writes the slot's export file to `file` (or, where that is empty, its default name in the
// current folder), whole or not at all. Refuses a file that exists already unless `replace`
// (the window's file dialog has asked): ExportFileExists. No file of the game changes.
ExportResult ExportSlot(const StoreLocation& location, Slot slot, const std::string& file,
                        bool replace = false);

// What putting a slot into another changed.
struct PlaceResult {
  std::string company;                    // the company the target slot now holds
  std::optional<std::string> replaced;    // the company it held before, where it held a save
  std::vector<std::string> changedFiles;  // in the order they were (or would be) written
  std::optional<Backup> backup;
  // The Steam achievements the save put in meets that the slot's save before did not.
  std::vector<AchievementMet> achievements;
};

// Puts a packed slot into slot `target` (1 to 5) of the store at `location`, as the game takes
// a shared save into a slot: the save and its header name `target` (SlotMove's rule), go into
// every copy the game reads (the store's `slot_M`, its plain header, header M in both
// `general` copies, the cloud's `slot_M`), and the level snapshots M L1 .. L4 become the
// package's or the empty text. A target that holds a save is replaced only with `replace`
// (SlotHoldsASave).
// Every check of a Write comes first (the game closed, the copies in agreement, every file and
// folder writable), then a backup of the target's entries (restore puts them back, or empties
// the slot again); a failure leaves every file as it was. It takes the package, so that a big
// save is not held twice.
// `keepAchievements` refuses a save that meets achievements the slot's save did not
// (AchievementsWouldUnlock). `snapshots` kKept leaves the target's level snapshots as they are (a
// rescue puts back the slot's own save only).
enum class Snapshots { kFromPackage, kKept };
PlaceResult PlaceSlot(const StoreLocation& location, Slot target, SlotExport package, bool replace,
                      const std::string& backupRoot, WriteMode mode = WriteMode::kWrite,
                      CopiesThatDisagree disagreeing = CopiesThatDisagree::kRefuse,
                      Snapshots snapshots = Snapshots::kFromPackage, bool keepAchievements = false);

}  // namespace quillmarch
