#pragma once

#include <string>
#include <vector>

#include "locate/StoreLocation.h"
#include "operations/Backups.h"

namespace quillmarch {

// A change's journal: what it will write into which file, kept in its backup folder from
// before its first change to after its last, so that a change cut short (a kill, a crash, a
// power cut) is found by the next command and every copy of the slot brought back to one
// state. The rule is to put back: every copy the change had written returns to what its backup
// holds, so that the slot is as it was before the change, never half one and half the other.
//
// A row or file is known as the change's own by the fingerprint of the bytes the change gives
// it, and as untouched by being byte for byte what the backup holds. Anything else is the
// game's: where the game has saved the slot since, nothing is put back and the backup stays.
struct Journal {
  struct Row {
    std::string key;
    std::string fingerprint;  // of the bytes the change gives every row of the key
  };
  struct File {
    std::string path;
    std::string fingerprint;  // of the bytes the change gives the file
  };
  std::string store;
  std::vector<Row> rows;
  std::vector<File> files;
};

// The fingerprint a journal gives a row or file that the change removes.
inline constexpr const char* kRemovedMark = "removed";

std::string JournalText(const Journal& journal);
// Removes the journal of a change whose every file is in place: the change is finished.
void CloseJournal(const Backup& backup);

// How a change that was cut short ended.
enum class PutBackOutcome {
  kPutBack,     // every copy is as it was before the change
  kSavedSince,  // the game has saved the slot since: its files were left as they are
};

// Puts back what the change of `backup` (one with a journal) wrote, removes the temporary files
// it left and its journal, and, where everything was put back, the backup itself, which then
// keeps nothing new. Throws Failure where a file cannot be read or written; the journal then
// stays, so that the next command tries again.
PutBackOutcome PutBackChange(const Backup& backup);

// Every change under `root` that was cut short, put back where the game is closed; the half-made
// backups removed. One line for the player per change found, saying what was done.
std::vector<std::string> FinishInterruptedChanges(const std::string& root);
// The same under this system's backup folder: what every front end does before its first
// command, so that no command sees half a change. Nothing where there is no backup folder.
std::vector<std::string> FinishInterruptedChanges(const Environment& environment);

// Refuses a change to `storePath` while a change to it that was cut short is not put back, and
// a reading of it, whose copies may hold different saves then.
void CheckNoInterruptedChange(const std::string& root, const std::string& storePath);
// The same for a location, saying which copy the game loads now.
void CheckNoInterruptedChange(const Environment& environment, const StoreLocation& location);

}  // namespace quillmarch
