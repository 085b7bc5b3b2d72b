/*
 * Gathers the copies of a slot's save from the live store, the cloud, the autosave, the level
 * snapshots and the backups, judges whether the game would load each, and puts one of them into
 * the slot. Survey turns the copies into Candidates, newest first; ChooseAndRead picks one and
 * reads its texts again while the store is open. RescueSlot then mends the text if asked and gives
 * it to PlaceSlot, while SurveyRescue ends at the choice. Candidates of the live store must be
 * read before ChooseAndRead returns and its store goes out of scope.
 */
#include "operations/Rescue.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "common/Failure.h"
#include "operations/Checks.h"
#include "operations/SlotCopies.h"
#include "operations/SlotPackage.h"
#include "save/JsonDiff.h"
#include "save/JsonPath.h"
#include "save/LoadCheck.h"
#include "save/Mend.h"
#include "save/SaveDocument.h"
#include "save/SaveText.h"
#include "save/SlotHeader.h"
#include "save/SlotMove.h"
#include "save/StoredValue.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

using Verdict = RescueSource::Verdict;

// A source with the way to its texts, read again for the one taken.
struct Candidate {
  RescueSource source;
  // Reads the texts anew at each call, so the texts of copies that are judged and not taken need
  // not stay in memory. Gives none where there is no save.
  std::function<std::optional<SaveWithHeader>()> read;
  std::optional<std::string> uid;  // the company's `company.uid`, where it can be read
};

// Adds a plain "s" for anything but 1, as in "0 faults", "1 fault" and "3 faults", so it fits only
// words with that plural.
std::string Plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

// The verdict, company, dates and uid of one copy, from its texts.
void Judge(Candidate& candidate, const SaveWithHeader& texts) {
  // Takes the texts as UTF-8. What the header and the save both tell is settled field by field:
  // the header's name wins over the save's, but the save's week wins over the header's.
  RescueSource& source = candidate.source;
  SaveDocument document({texts.save, TextEncoding::kUtf8});
  const std::vector<LoadFinding> findings = CheckSave(document);
  const auto error = std::find_if(findings.begin(), findings.end(), [](const LoadFinding& f) {
    return f.severity == LoadFinding::Severity::kError;
  });
  // Asked before the errors, so that a save from a newer game is not called damaged even if errors
  // were found too. Only the first finding is looked at, so this relies on CheckSave putting that
  // one in front.
  if (!findings.empty() && findings.front().severity == LoadFinding::Severity::kNewerGame) {
    source.verdict = Verdict::kNewerGame;
    source.verdictWords = findings.front().message;
  } else if (error != findings.end()) {
    source.verdict = Verdict::kDamaged;
    source.verdictWords = "damaged: " + FindingText(*error);
  } else if (!findings.empty()) {
    // No error is among the findings here, so the count is of all of them: two give "loads with 2
    // warnings".
    source.verdict = Verdict::kWarnings;
    source.verdictWords = "loads with " + Plural(findings.size(), "warning");
  } else {
    // The verdict itself is left at the value a RescueSource starts with.
    source.verdictWords = "loads";
  }
  // A copy without a header gets empty facts: it has no date to sort by, and its name and week can
  // come only from the save.
  const HeaderFacts header = texts.header ? ReadHeaderFacts(*texts.header) : HeaderFacts{};
  source.savedAt = header.date;
  std::optional<double> week = header.currentWeek;
  source.company = header.name;
  // A text that is no JSON cannot be looked into. Such a copy keeps what its header tells and has
  // no uid.
  if (!document.Fault()) {
    JsonLookup& lookup = document.Lookup();
    if (!source.company) source.company = ScanFields(lookup)[kNameField];
    const std::optional<FoundValue> current = lookup.TryFind(ParseJsonPath("company.currentWeek"));
    // A week stored as text or null is passed over, and the header's week stays.
    if (current && KindAt(lookup.Text(), current->span) == JsonKind::kNumber)
      week = JsonNumberValue(lookup.Utf8(current->span));
    candidate.uid = CompanyUid(texts.save);
  }
  // Keeps NaN, infinite and negative weeks away from GameDateOf. The parts are joined without
  // padding, so year 3, month 11, week 2 reads "3/11/2".
  if (week && std::isfinite(*week) && *week >= 0) {
    const GameDate date = GameDateOf(*week);
    source.gameDate = std::to_string(date.year) + "/" + std::to_string(date.month) + "/" +
                      std::to_string(date.week);
  }
}

// The loaded save and shown header of one entry of a store; none where it holds no save.
std::optional<SaveWithHeader> LoadedTexts(const SlotCopies& copies) {
  if (copies.Empty()) return std::nullopt;
  SaveWithHeader texts;
  // Takes a damaged text as well, because a copy has to be read before it can be judged or mended.
  texts.save = copies.LoadedSaveUtf8(DamagedSaves::kTake);
  if (const std::optional<SlotCopies::Header> header = copies.ShownHeader())
    texts.header = header->text;
  return texts;
}

// Adds a candidate whose texts `read` gives, where it holds a save; one that cannot be read
// at all (a stored text that is no UTF-16) is listed as damaged.
void AddCandidate(std::vector<Candidate>& candidates, RescueSource source,
                  std::function<std::optional<SaveWithHeader>()> read) {
  std::optional<SaveWithHeader> texts;
  // The first read serves only to judge. `read` is then stored with the candidate, for the case
  // that this copy is taken.
  try {
    texts = read();
  } catch (const Failure& failure) {
    source.verdict = Verdict::kDamaged;
    source.verdictWords = "damaged: " + failure.Message();
    candidates.push_back({std::move(source), std::move(read), std::nullopt});
    return;
  }
  // A place without a save is not listed at all, unlike a save that cannot be read, which the
  // player should see as damaged.
  if (!texts || texts->save.empty()) return;
  Candidate candidate{std::move(source), std::move(read), std::nullopt};
  Judge(candidate, *texts);
  candidates.push_back(std::move(candidate));
}

// The copies in the live store and its cloud: the slot's own two, its level snapshots and the
// autosave.
void AddLiveCopies(std::vector<Candidate>& candidates, Store& store, const StoreLocation& location,
                   Slot slot) {
  // Shared, because the closures for the cloud and the store both use it and outlive this
  // function.
  auto copies = std::make_shared<SlotCopies>(store, location, slot);
  const SaveCopy loaded = copies->Loaded();
  const std::string key = EntryKey(slot);
  if (copies->CloudSavePath()) {
    AddCandidate(candidates,
                 {.name = "cloud",
                  .where = *copies->CloudSavePath(),
                  .loadedNow = loaded == SaveCopy::kCloud},
                 [copies]() -> std::optional<SaveWithHeader> {
                   // Reads the cloud's copy itself, not the loaded one: the two copies of the slot
                   // are judged apart, whichever the game would pick.
                   std::optional<std::string> save = copies->CloudSave();
                   if (!save) return std::nullopt;
                   return SaveWithHeader{copies->CloudHeader(), std::move(*save)};
                 });
  }
  AddCandidate(candidates,
               {.name = "store",
                .where = location.storePath + " (" + key + ")",
                .loadedNow = loaded == SaveCopy::kStore},
               [copies]() -> std::optional<SaveWithHeader> {
                 const std::optional<std::string> bytes = copies->StoreSaveBytes();
                 if (!bytes) return std::nullopt;
                 // The stored bytes are in the game's encoding, while judging and mending work on
                 // UTF-8. Where the conversion throws a Failure, AddCandidate lists the copy as
                 // damaged.
                 return SaveWithHeader{copies->StoreHeader(), StoredValue(*bytes).ToUtf8()};
               });
  // When the autosave is itself the slot to rescue, its copies are already listed as "cloud" and
  // "store".
  if (slot != Slot::kAuto) {
    auto autosave = std::make_shared<SlotCopies>(store, location, Slot::kAuto);
    AddCandidate(
        candidates,
        {.name = "auto", .where = autosave->LoadedFile() + " (" + SlotKey(Slot::kAuto) + ")"},
        [autosave] { return LoadedTexts(*autosave); });
  }
  // Level 0 would be the slot's own entry, so the count ends at 1. The order added matters only
  // between copies of equal date, which the later stable sort leaves as they are.
  for (int level = kSnapshotLevels; level >= 1; --level) {
    auto snapshot = std::make_shared<SlotCopies>(store, location, SlotEntry{slot, level});
    AddCandidate(candidates,
                 {.name = "L" + std::to_string(level),
                  .where = snapshot->LoadedFile() + " (" + EntryKey({slot, level}) + ")"},
                 [snapshot] { return LoadedTexts(*snapshot); });
  }
}

// The cloud file of `name` a backup kept; none where it kept none.
std::optional<std::string> BackupCloudFile(const Backup& backup, std::string_view name) {
  // Compares the file name alone, as the caller knows the entry's key and not the full path the
  // file had. An absent entry only records that there was no file, so there is no copy to give.
  for (const BackupFile& file : backup.files) {
    if (file.kind != BackupFile::Kind::kCloud || file.absent) continue;
    if (std::filesystem::path(PathFromUtf8(file.originalPath)).filename() ==
        PathFromUtf8(std::string(name)))
      return CopyPath(backup, file);
  }
  return std::nullopt;
}

// This program's backups of the slot of this store, the newest first: what the game would
// load from each.
void AddBackups(std::vector<Candidate>& candidates, const StoreLocation& location, Slot slot,
                const std::string& backupRoot) {
  // Backups are matched by the store's path as text, so the location's path is made absolute
  // first.
  const std::string store = AbsolutePath(location.storePath);
  for (const Backup& backup : ListBackups(backupRoot)) {
    const BackupFile* copy = StoreFileOf(backup);
    // A backup that names no slot is unequal to `slot` and so is skipped as well. An unfinished
    // one still belongs to a change that has to be put back.
    if (backup.damage || backup.unfinished || backup.slot != slot || copy == nullptr ||
        copy->originalPath != store)
      continue;
    RescueSource source{.name = "backup:" + backup.id, .where = backup.folder};
    try {
      CheckBackupWhole(backup);
    } catch (const Failure& failure) {
      source.verdict = Verdict::kDamaged;
      source.verdictWords = "damaged: " + failure.Message();
      // Listed so that the player learns of it, but with a read that gives nothing, so its files
      // are not opened from here on.
      candidates.push_back(
          {std::move(source), [] { return std::optional<SaveWithHeader>(); }, std::nullopt});
      continue;
    }
    const std::string path = CopyPath(backup, *copy);
    // The cloud files come from the backup too, so that the copy judged is the one of that time
    // and not a mix with today's cloud.
    const SlotCopies::CloudFiles cloud{BackupCloudFile(backup, EntryKey(slot)),
                                       BackupCloudFile(backup, kGeneralKey)};
    // Captures by value and opens the backup's store at each call, so this closure outlives the
    // loop and does not depend on the live store.
    AddCandidate(candidates, std::move(source), [path, cloud, slot] {
      Store kept = OpenStoreToRead(path);
      return LoadedTexts(SlotCopies(kept, path, slot, cloud));
    });
  }
}

// Which candidates are the slot's own company: by `company.uid` where a copy of the slot
// tells it, else by the name its load screen shows. The slot's own copies and its backups are
// listed whoever they hold; the autosave and the snapshots only where they are of the company.
void MarkCompanies(std::vector<Candidate>& candidates,
                   const std::optional<std::string>& shownName) {
  // Must run on the list in the order it was added: the cloud's copy comes before the store's, so
  // its uid decides where both have one.
  std::optional<std::string> uid;
  for (const Candidate& candidate : candidates) {
    if ((candidate.source.name == "cloud" || candidate.source.name == "store") && candidate.uid) {
      uid = candidate.uid;
      break;
    }
  }
  for (Candidate& candidate : candidates) {
    RescueSource& source = candidate.source;
    // A candidate without a uid is unequal to a known one. A damaged autosave or snapshot whose
    // uid cannot be read is therefore dropped from the list below.
    if (uid)
      source.sameCompany = candidate.uid == uid;
    else if (shownName)
      source.sameCompany = source.company == shownName;
    else
      source.sameCompany = source.name != "auto";
  }
  // Only snapshots have a name beginning with "L". A new kind of source with such a name would be
  // dropped here as well.
  std::erase_if(candidates, [](const Candidate& candidate) {
    const std::string& name = candidate.source.name;
    return !candidate.source.sameCompany && (name == "auto" || name.starts_with("L"));
  });
}

// Gives an index into `candidates`, or their count where no copy is fit to take, which only the
// last step can give. A copy named by the player comes first, then the loaded one if it is to be
// mended, then the loaded one if it loads, then the newest that does. `candidates` must be sorted
// newest first.
std::size_t Choose(const std::vector<Candidate>& candidates, const RescueRequest& request,
                   std::string& why) {
  const auto named = [&](std::string_view name) {
    return std::find_if(candidates.begin(), candidates.end(),
                        [&](const Candidate& c) { return c.source.name == name; });
  };
  if (request.from) {
    const auto found = named(*request.from);
    // The refusal lists the names that would have been accepted, such as "cloud, store, auto".
    if (found == candidates.end()) {
      std::string names;
      for (const Candidate& candidate : candidates)
        names += (names.empty() ? "" : ", ") + candidate.source.name;
      throw Failure("Slot " + std::string(SlotName(request.slot)) + " has no copy \"" +
                    *request.from + "\": its copies are " +
                    (names.empty() ? std::string("none") : names))
          .NothingChanged();
    }
    why = "named with --from";
    return static_cast<std::size_t>(found - candidates.begin());
  }
  if (request.mend) {
    // Here the verdict does not matter, as a copy that would not load is just what mending is for.
    const auto loaded = std::find_if(candidates.begin(), candidates.end(),
                                     [](const Candidate& c) { return c.source.loadedNow; });
    if (loaded == candidates.end()) throw NoSave(request.slot);
    why = "the copy the game loads, mended";
    return static_cast<std::size_t>(loaded - candidates.begin());
  }
  // A slot the game loads as it is keeps its save: a newer autosave is no reason to replace it.
  const auto loaded = std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) {
    return c.source.loadedNow && c.source.Loads();
  });
  if (loaded != candidates.end()) {
    why = "the copy the game loads now, which loads";
    return static_cast<std::size_t>(loaded - candidates.begin());
  }
  // The first hit is the newest because of the sorting. Backups of another company that once lay
  // in the slot are listed too, so the company is asked here: such a copy is taken only when
  // named.
  const auto newest = std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) {
    return c.source.Loads() && c.source.sameCompany;
  });
  why = "the newest copy the game loads";
  return newest == candidates.end() ? candidates.size()
                                    : static_cast<std::size_t>(newest - candidates.begin());
}

// Every copy of the slot, the newest first, each judged; the slot's own company marked.
std::vector<Candidate> Survey(Store& store, const StoreLocation& location, Slot slot,
                              const std::string& backupRoot) {
  std::vector<Candidate> candidates;
  AddLiveCopies(candidates, store, location, slot);
  AddBackups(candidates, location, slot, backupRoot);
  const std::optional<SlotCopies::Header> shown = SlotCopies(store, location, slot).ShownHeader();
  // Has to come before the sort, since it relies on the cloud's copy standing ahead of the
  // store's.
  MarkCompanies(candidates, shown ? ReadHeaderFacts(shown->text).name : std::nullopt);
  // The newest first, by the header's date (ISO 8601 sorts as text); those without one last.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     // An empty text is less than any date, so copies without one sink to the end.
                     // Equal dates keep the order cloud, store, autosave, snapshots, backups.
                     return a.source.savedAt.value_or("") > b.source.savedAt.value_or("");
                   });
  // Asked after MarkCompanies has dropped entries, so a slot left with nothing but another
  // company's autosave counts as holding no save.
  if (candidates.empty()) throw NoSave(slot);
  return candidates;
}

// What a rescue takes, read while the store is open: the copy chosen, and the copy the game
// loads now (to compare with).
struct Taken {
  // Set only where a copy was chosen and this is no survey.
  std::optional<SaveWithHeader> texts;
  std::optional<std::string> loadedNow;
};

// A copy taken without --mend must load as it is.
void RefuseUnloadable(const RescueSource& source, const RescueResult& result,
                      std::string_view slot) {
  // Comes first and without the hint at --mend, because MendTaken refuses such a save as well.
  if (source.verdict == Verdict::kNewerGame)
    throw NewerSaveFormat("The copy " + source.name + " was " + source.verdictWords)
        .NothingChanged();
  // The hint is added only where a mend was found for this copy.
  if (!source.Loads()) {
    throw Failure("The copy " + source.name + " of slot " + std::string(slot) + " is " +
                  source.verdictWords + "; the game would not load it" +
                  (result.mends.empty() ? "" : ": add --mend to mend it"))
        .NothingChanged();
  }
}

// `survey`: list and choose only, neither refusing the copy chosen nor reading it.
Taken ChooseAndRead(const StoreLocation& location, const RescueRequest& request,
                    const std::string& backupRoot, RescueResult& result, bool survey = false) {
  // Fills `result` as it goes, so that a caller who gets no chosen copy still has the list of
  // sources and the mends to show.
  Taken taken;
  Store store = OpenStoreToRead(location.storePath);
  const std::vector<Candidate> candidates = Survey(store, location, request.slot, backupRoot);
  // Copied in the same order, so that one index serves both `candidates` and `result.sources`.
  for (const Candidate& candidate : candidates) result.sources.push_back(candidate.source);
  const std::size_t chosen = Choose(candidates, request, result.why);
  const auto now = std::find_if(candidates.begin(), candidates.end(),
                                [](const Candidate& c) { return c.source.loadedNow; });
  if (now != candidates.end()) {
    if (std::optional<SaveWithHeader> texts = now->read()) taken.loadedNow = std::move(texts->save);
  }
  // What --mend does to the copy it would take, said whether or not it was asked.
  std::optional<std::string> toMend = taken.loadedNow;
  // The index is in range: with a name given, Choose either finds the copy or throws.
  if (request.from && !candidates[chosen].source.loadedNow) {
    const std::optional<SaveWithHeader> texts = candidates[chosen].read();
    toMend = texts ? std::optional(texts->save) : std::nullopt;
  }
  if (toMend) {
    // Works out the mends only to list them; the mended text is not used here. MendTaken does the
    // work again on the copy taken, with the player's selection.
    SaveMends mends = MendSave(*toMend);
    result.mends = std::move(mends.done);
    result.leftAlone = std::move(mends.leftAlone);
  }
  // No copy would load. `chosen` stays empty, while the mends found for the loaded copy are kept
  // for NoCopyLoads to tell of.
  if (chosen == candidates.size()) return taken;
  result.chosen = chosen;
  if (survey) return taken;
  // With --mend a damaged copy is no reason to stop yet: MendTaken judges it after mending.
  if (!request.mend) RefuseUnloadable(candidates[chosen].source, result, SlotName(request.slot));
  taken.texts = candidates[chosen].read();
  if (!taken.texts) throw NoSave(request.slot);
  return taken;
}

// Mends the save taken; refuses where it would still not load.
void MendTaken(const RescueSource& source, std::string& save, std::string_view slot,
               const std::optional<std::vector<bool>>& taken) {
  // Changes `save` in place. The caller has written nothing by this point, so each refusal here
  // leaves the slot as it was.
  if (source.verdict == Verdict::kNewerGame)
    throw NewerSaveFormat("The copy " + source.name + " was " + source.verdictWords)
        .NothingChanged();
  const std::string copy = "The copy " + source.name + " of slot " + std::string(slot);
  // Tested before MendSave, which is given only a text that can be parsed.
  if (SaveDocument({save, TextEncoding::kUtf8}).Fault()) {
    throw Failure(copy + " is " + source.verdictWords +
                  ". --mend never guesses at a text that is no JSON: name another copy with "
                  "--from")
        .NothingChanged();
  }
  // `taken` carries the player's selection of mends. Where no result comes back, the save stays as
  // it was and goes through the check below all the same.
  SaveMends mends = MendSave(save, taken);
  if (mends.result) save = std::move(*mends.result);
  // What has no sound answer, or what a mend did not answer, keeps the save from loading.
  const std::vector<LoadFinding> after = CheckSave(save);
  const auto error = std::find_if(after.begin(), after.end(), [](const LoadFinding& f) {
    return f.severity == LoadFinding::Severity::kError;
  });
  if (error != after.end())
    throw Failure(copy + " would still not load once mended: " + FindingText(*error))
        .NothingChanged();
}

}  // namespace

RescueResult RescueSlot(const StoreLocation& location, const RescueRequest& request,
                        const std::string& backupRoot) {
  RescueResult result;
  Taken taken = ChooseAndRead(location, request, backupRoot, result);
  // Nothing has been written. The caller can tell this case by the empty `chosen` and put it into
  // words with NoCopyLoads.
  if (!result.chosen) return result;
  const RescueSource& source = result.sources[*result.chosen];
  if (request.mend)
    MendTaken(source, taken.texts->save, SlotName(request.slot), request.mendsTaken);
  // Writing the loaded copy over itself would change nothing, so this ends without a backup or a
  // write. It applies without --mend, and with --mend where no mend was found; a loaded copy with
  // two mends goes on to be placed.
  if (source.loadedNow && !(request.mend && !result.mends.empty())) {
    result.alreadyLoads = true;
    result.company = source.company.value_or("");
    return result;
  }
  // Compares only where the loaded save can be read as JSON; otherwise `changes` stays empty. This
  // has to happen before the text is moved into the package.
  if (taken.loadedNow && !FindSaveDamage({*taken.loadedNow, TextEncoding::kUtf8}))
    result.changes = DiffJson(*taken.loadedNow, taken.texts->save);
  SlotExport package;
  package.slot = request.slot;
  package.main = std::move(*taken.texts);
  // Copies that disagree are written over, as ReadSlot and its like refuse such a slot until that
  // is settled. The snapshots are kept, so they remain as sources for another rescue.
  PlaceResult placed =
      PlaceSlot(location, request.slot, std::move(package), true, backupRoot, request.mode,
                CopiesThatDisagree::kWriteOver, Snapshots::kKept, request.keepAchievements);
  result.achievements = std::move(placed.achievements);
  result.company = std::move(placed.company);
  result.changedFiles = std::move(placed.changedFiles);
  result.backup = std::move(placed.backup);
  return result;
}

RescueResult SurveyRescue(const StoreLocation& location, const RescueRequest& request,
                          const std::string& backupRoot) {
  // The choice may fall on a copy that RescueSlot would refuse, because a survey skips that check.
  // What was read is dropped, and only `result` goes back.
  RescueResult result;
  ChooseAndRead(location, request, backupRoot, result, true);
  return result;
}

std::string SourceLine(const RescueSource& source) {
  return source.name + "  " + SourceFacts(source);
}

// Facts that are not known are left out along with their comma, and the verdict is always there. A
// copy without a saved date might read: game date 3/11/2, "Name", loads (the game loads this one).
std::string SourceFacts(const RescueSource& source) {
  std::string line;
  if (source.savedAt) line += "saved " + *source.savedAt + ", ";
  if (source.gameDate) line += "game date " + *source.gameDate + ", ";
  if (source.company) line += "\"" + *source.company + "\", ";
  line += source.verdictWords;
  if (source.loadedNow) line += " (the game loads this one)";
  return line;
}

// Meant for a result without a chosen copy, whose mends are those of the loaded copy, as the words
// say. With two mends and one fault left alone it says that --mend would mend 2 faults and leave 1
// fault; without any mends the first clause stands alone. The full stop is left to the caller.
std::string NoCopyLoads(const RescueResult& result, Slot slot) {
  std::string words = "No copy of slot " + std::string(SlotName(slot)) + " would load";
  if (!result.mends.empty() && result.leftAlone.empty())
    words += "; rescue --mend would mend the copy the game loads: " +
             std::to_string(result.mends.size()) +
             (result.mends.size() == 1 ? " fault" : " faults");
  else if (!result.mends.empty())
    words += "; rescue --mend would mend " + Plural(result.mends.size(), "fault") +
             " of the copy the game loads and leave " + Plural(result.leftAlone.size(), "fault");
  return words;
}

}  // namespace quillmarch
