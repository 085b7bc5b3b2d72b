#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "locate/StoreLocation.h"
#include "operations/Backups.h"
#include "operations/GameFiles.h"
#include "save/Achievements.h"
#include "save/Slot.h"
#include "save/ValueEdit.h"

namespace quillmarch {

// One copy of a slot's save that this machine keeps, as a rescue lists it: the store's and
// the Steam Cloud's, the game's own level snapshots and autosave of the same company, and this
// program's backups of the slot.
struct RescueSource {
  // How --from names it: "store", "cloud", "L1" .. "L4", "auto", "backup:<id>".
  std::string name;
  std::string where{};                    // the file, and the entry in it
  std::optional<std::string> savedAt{};   // its header's date
  std::optional<std::string> gameDate{};  // the company's week as the game dates it: "23/10/4"
  std::optional<std::string> company{};   // its name
  enum class Verdict { kLoads, kWarnings, kDamaged, kNewerGame };
  Verdict verdict = Verdict::kLoads;
  // "loads", "loads with 2 warnings", "damaged: <the first fault>", or what a newer game's
  // save is (NewerFormatWords).
  std::string verdictWords{};
  bool loadedNow = false;   // the copy the game loads for the slot now
  bool sameCompany = true;  // of the slot's own company, as far as that is known
  bool Loads() const { return verdict == Verdict::kLoads || verdict == Verdict::kWarnings; }
};

struct RescueRequest {
  Slot slot = Slot::k1;
  std::optional<std::string> from{};  // a source's name; none: the newest copy the game loads
  bool mend = false;                  // mend the copy taken (the one the game loads, or `from`)
  WriteMode mode = WriteMode::kWrite;
  bool keepAchievements = false;  // refuse a rescue that meets achievements (PlaceSlot's)
  // With `mend`: which of the mends (RescueResult::mends, in order) are made; none: all.
  std::optional<std::vector<bool>> mendsTaken{};
};

struct RescueResult {
  std::vector<RescueSource> sources;  // the newest first
  // The source taken; none where no copy loads and nothing was asked to be mended.
  std::optional<std::size_t> chosen;
  std::string why;  // why that one: "the newest copy the game loads", "named with --from"
  // The mends of the copy the game loads (or the one named), each "PATH: what is done", and
  // the faults that have no sound answer, left alone. Listed whether or not --mend was given,
  // so that a rescue that finds nothing to take can say what --mend would do.
  std::vector<std::string> mends;
  std::vector<std::string> leftAlone;
  // What the slot's save becomes, against the copy the game loads now; none where that one
  // cannot be read as JSON.
  std::optional<std::vector<ValueChange>> changes;
  bool alreadyLoads = false;  // the copy the game loads is the one taken, unmended: nothing to do
  std::string company;        // the company the slot holds after
  std::vector<AchievementMet> achievements;  // met by the save put in, not by the one before
  std::vector<std::string> changedFiles;
  std::optional<Backup> backup;
};

// Rescues slot `request.slot` of the store at `location`: lists every copy this machine keeps
// of it, each checked as the game loads it, takes the newest one the game loads (or the one
// named, mended where asked) and puts it with its header into every copy the game reads, as
// one change that `restore` undoes (a Write's checks, backup and journal), the level snapshots
// left as they are. A copy the game loads already, chosen and unmended, changes nothing.
// Throws Failure for a name that is no source, a source that is damaged or of a newer game
// (unless mended and then loading), or a mend that would leave the save still not loading.
RescueResult RescueSlot(const StoreLocation& location, const RescueRequest& request,
                        const std::string& backupRoot);

// The same list, choice and mends without taking anything: nothing is read beyond the copies
// checks, nothing refused but a name that is no copy.
RescueResult SurveyRescue(const StoreLocation& location, const RescueRequest& request,
                          const std::string& backupRoot);

// What a list says of a source after its name: "saved ..., game date 5/4/4, \"Studio\", loads";
// and the whole line, the name first: "L2  saved ...".
std::string SourceFacts(const RescueSource& source);
std::string SourceLine(const RescueSource& source);

// Said where no copy loads: what the player can do next. Empty where --mend has nothing to do.
std::string NoCopyLoads(const RescueResult& result, Slot slot);

}  // namespace quillmarch
