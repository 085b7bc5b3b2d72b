#include "operations/SlotPackage.h"

#include <filesystem>

#include "common/Failure.h"
#include "encoding/ConvertText.h"
#include "operations/Checks.h"
#include "operations/GeneralEdits.h"
#include "operations/SlotCopies.h"
#include "save/Achievements.h"
#include "save/LoadCheck.h"
#include "save/SaveDocument.h"
#include "save/SaveText.h"
#include "save/SlotHeader.h"
#include "save/SlotMove.h"
#include "save/StoredValue.h"
#include "system/Files.h"
#include "system/NewFile.h"

namespace quillmarch {
namespace {

// An entry's save and the header shown for it, as the game loads them; none where it holds
// no save.
std::optional<SaveWithHeader> LoadedEntry(Store& store, const StoreLocation& location,
                                          SlotEntry entry, CopiesThatDisagree disagreeing) {
  const SlotCopies copies(store, location, entry);
  copies.CheckCopiesAgree(disagreeing);
  if (copies.Empty()) return std::nullopt;
  // The slot's own save must be one the game loads; a level snapshot is taken as it is, and
  // judged where it goes (an export names a damaged one).
  SaveWithHeader loaded{
      std::nullopt,
      copies.LoadedSaveUtf8(entry.level == 0 ? DamagedSaves::kRefuse : DamagedSaves::kTake)};
  if (const std::optional<SlotCopies::Header> header = copies.ShownHeader())
    loaded.header = header->text;
  return loaded;
}

// The company a save or header names: the header's name, else the one the save holds.
std::string CompanyOf(const std::optional<std::string>& header, std::string_view save) {
  if (header) {
    if (std::optional<std::string> name = ReadHeaderFacts(*header).name) return *name;
  }
  return ScanFields({save, TextEncoding::kUtf8})[kNameField].value_or("");
}

// The texts one entry of the target takes: its save ("" for an empty one) and its header
// (none: a header the entry holds is emptied, as the game empties one, so that no header of
// the replaced company stays beside a snapshot it no longer has).
struct EntryTexts {
  std::string save;
  std::optional<std::string> header;
};

// Takes the package's texts (a big save is never held twice).
std::array<EntryTexts, 1 + kSnapshotLevels> TextsInSlot(SlotExport package, Slot target) {
  std::array<EntryTexts, 1 + kSnapshotLevels> texts;
  const auto take = [&](SaveWithHeader& entry) {
    PutInSlot(entry.save, target);
    if (entry.header) PutInSlot(*entry.header, target);
    return EntryTexts{std::move(entry.save), std::move(entry.header)};
  };
  texts[0] = take(package.main);
  // A save without a header gets one, as the game writes one with every save: the slot's old
  // header would show another company on the load screen.
  if (!texts[0].header) texts[0].header = HeaderForSave(texts[0].save, UtcNow());
  for (std::size_t level = 1; level < texts.size(); ++level) {
    if (std::optional<SaveWithHeader>& snapshot = package.snapshots[level - 1])
      texts[level] = take(*snapshot);
  }
  return texts;
}

// The changes that give one entry of the target its new texts (taken): its rows, and its cloud
// file.
void PlanEntry(const SlotCopies& entry, EntryTexts& texts, GeneralEdits& generals,
               ChangeSet& planned) {
  std::string stored = texts.save.empty() ? "" : StoredValue::FromUtf8(texts.save);
  const bool empty = texts.save.empty();
  // The UTF-8 text is needed further only for a cloud file.
  if (!entry.CloudSavePath()) texts.save = std::string();
  if (!entry.StoreSaveHolds(stored))
    planned.rows.push_back({EntryKey(entry.entry()), std::move(stored)});
  if (texts.header) {
    const std::string storedHeader = StoredValue::FromUtf8(*texts.header);
    if (entry.PlainHeaderBytes() != storedHeader)
      planned.rows.push_back({EntryName(entry.entry()), storedHeader});
  } else if (entry.PlainHeaderBytes()) {
    planned.rows.push_back({EntryName(entry.entry()), StoredValue::FromUtf8("null")});
  }
  generals.SetHeader(entry.entry(), texts.header);
  if (const std::optional<std::string>& path = entry.CloudSavePath()) {
    const std::optional<std::string> present = entry.CloudSave();
    if (empty ? present.has_value() : present != texts.save)
      planned.files.push_back({*path, std::move(texts.save)});
  }
}

// The changes that give the target's entries their new texts, in the order the game writes
// them: the store's rows in one transaction, then the cloud's saves, then its `general`.
ChangeSet PlanPlace(const std::vector<SlotCopies>& copies,
                    std::array<EntryTexts, 1 + kSnapshotLevels>& texts) {
  ChangeSet planned;
  GeneralEdits generals(copies[0]);
  for (std::size_t i = 0; i < copies.size(); ++i) PlanEntry(copies[i], texts[i], generals, planned);
  generals.Plan(planned);
  return planned;
}

// What a save put into a slot meets beyond the slot's save before: all it meets, for an empty
// slot; none for a damaged one, whose company may have met them all (nothing can tell).
std::vector<AchievementMet> NewlyMetInSlot(const SlotCopies& slot, const std::string& save) {
  JsonLookup after({save, TextEncoding::kUtf8});
  std::vector<AchievementMet> met;
  if (slot.Empty()) return AchievementsMet(after);
  slot.WithLoadedDocument(
      [&](SaveDocument& before) {
        if (!before.Damage()) met = NewlyMet(before.Lookup(), after);
      },
      DamagedSaves::kTake);
  return met;
}

bool KeptInName(unsigned char c) {
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c == ' ' || c == '-' || c == '_';
}

}  // namespace

SlotExport PackSlot(const StoreLocation& location, Slot slot, CopiesThatDisagree disagreeing) {
  Store store = OpenStoreToRead(location.storePath);
  std::optional<SaveWithHeader> main = LoadedEntry(store, location, slot, disagreeing);
  if (!main) throw NoSave(slot);
  SlotExport exported;
  exported.slot = slot;
  exported.main = std::move(*main);
  // Asked only where there is a snapshot: it scans the whole save.
  std::optional<std::optional<std::string>> company;
  for (int level = 1; level <= kSnapshotLevels; ++level) {
    std::optional<SaveWithHeader> snapshot =
        LoadedEntry(store, location, {slot, level}, disagreeing);
    if (!snapshot) continue;
    if (!company) company = CompanyUid(exported.main.save);
    // Only the same company's: the game's own sharing leaves another company's behind.
    if (*company && CompanyUid(snapshot->save) == *company)
      exported.snapshots[static_cast<std::size_t>(level - 1)] = std::move(snapshot);
  }
  return exported;
}

namespace {

// UTF-16BE as UTF-16LE: every pair of bytes swapped (a last odd byte stays, and is refused).
std::string SwappedPairs(std::string_view bytes) {
  std::string swapped(bytes);
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  return swapped;
}

}  // namespace

SlotExport ReadExportFile(const std::string& file) {
  // Far above any save file met (a 64 MB save is a big one), and a bound on what a file named
  // by mistake (a disk image) may cost in memory.
  constexpr std::uint64_t kLargestExportFile = std::uint64_t{1} << 30;
  std::optional<std::string> text;
  try {
    text = ReadPlainFile(file, kLargestExportFile);
  } catch (const Failure& failure) {
    throw failure.NothingChanged();
  }
  const auto startsWith = [&](std::string_view mark) { return text->starts_with(mark); };
  try {
    if (startsWith("\xEF\xBB\xBF"))
      text->erase(0, 3);
    else if (startsWith("\xFF\xFE"))
      text = ConvertText(std::string_view(*text).substr(2), "UTF-16LE", "UTF-8");
    else if (startsWith("\xFE\xFF"))
      text = ConvertText(SwappedPairs(std::string_view(*text).substr(2)), "UTF-16LE", "UTF-8");
  } catch (const Failure&) {
    throw Failure("The file \"" + file + "\" is UTF-16 text that is damaged: it cannot be read")
        .NothingChanged();
  }
  try {
    return ReadExport(std::move(*text), file);
  } catch (const Failure& failure) {
    throw failure.NothingChanged();
  }
}

SlotExport ReadExportFileToImport(const std::string& file, bool force) {
  SlotExport package = ReadExportFile(file);
  if (force) return package;
  for (const LoadFinding& finding : CheckSave(package.main.save)) {
    if (finding.severity != LoadFinding::Severity::kError) continue;
    throw UnloadableEdit("The file \"" + file + "\" holds a save for slot " +
                         std::string(SlotName(package.slot)) +
                         " that the game cannot load: " + FindingText(finding));
  }
  return package;
}

std::string ExportFileName(const SlotExport& slot) {
  const std::string company = CompanyOf(slot.main.header, slot.main.save);
  std::string kept;
  for (const char c : company) kept += KeptInName(static_cast<unsigned char>(c)) ? c : '_';
  // At most 60 bytes, cut at a character's start; no spaces at either end.
  if (kept.size() > 60) {
    std::size_t cut = 60;
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0U) == 0x80U) --cut;
    kept.resize(cut);
  }
  const std::size_t first = kept.find_first_not_of(' ');
  kept =
      first == std::string::npos ? "" : kept.substr(first, kept.find_last_not_of(' ') - first + 1);
  if (kept.empty()) kept = "save";
  return kept + "-slot" + std::string(SlotName(slot.slot)) + std::string(kExportExtension);
}

ExportResult ExportSlot(const StoreLocation& location, Slot slot, const std::string& file,
                        bool replace) {
  const SlotExport exported = PackSlot(location, slot);
  ExportResult result;
  result.file = file.empty() ? ExportFileName(exported) : file;
  result.company = CompanyOf(exported.main.header, exported.main.save);
  for (const std::optional<SaveWithHeader>& snapshot : exported.snapshots)
    result.snapshots += snapshot ? 1 : 0;
  std::error_code error;
  if (!replace && std::filesystem::exists(PathFromUtf8(result.file), error))
    throw ExportFileExists("The file \"" + result.file + "\" exists already");
  const std::filesystem::path folder = PathFromUtf8(AbsolutePath(result.file)).parent_path();
  if (!std::filesystem::is_directory(folder, error))
    throw Failure("Cannot write \"" + result.file + "\": the folder \"" + Utf8FromPath(folder) +
                  "\" does not exist")
        .NothingChanged();
  // A save that is not JSON text is refused before the first piece; the unfinished file goes.
  NewFile out(result.file);
  WriteExport(exported, [&](std::string_view piece) { out.Write(piece); });
  out.Commit();
  return result;
}

PlaceResult PlaceSlot(const StoreLocation& location, Slot target, SlotExport package, bool replace,
                      const std::string& backupRoot, WriteMode mode, CopiesThatDisagree disagreeing,
                      Snapshots snapshots, bool keepAchievements) {
  {
    // Moving a save edits its slot numbers: a newer game's save is not edited.
    JsonLookup lookup({package.main.save, TextEncoding::kUtf8});
    RefuseNewerFormat(lookup, "The save to put into slot " + std::string(SlotName(target)));
  }
  std::array<EntryTexts, 1 + kSnapshotLevels> texts = TextsInSlot(std::move(package), target);
  PlaceResult result;
  result.company = CompanyOf(texts[0].header, texts[0].save);
  ChangeOutcome outcome = ChangeGameFiles(
      location.storePath, {backupRoot, target, BackupReason::kWrite}, mode, [&](Store& store) {
        std::vector<SlotCopies> copies;
        const int levels = snapshots == Snapshots::kKept ? 0 : kSnapshotLevels;
        for (int level = 0; level <= levels; ++level)
          copies.emplace_back(store, location, SlotEntry{target, level});
        copies[0].CheckCopiesAgree(disagreeing);
        if (!copies[0].Empty()) {
          const std::optional<SlotCopies::Header> shown = copies[0].ShownHeader();
          // The save is converted only where no header names the company.
          const std::optional<std::string> named =
              shown ? ReadHeaderFacts(shown->text).name : std::nullopt;
          // A damaged save may be replaced: that is how a player brings a company back.
          result.replaced =
              named ? *named
                    : CompanyOf(std::nullopt, copies[0].LoadedSaveUtf8(DamagedSaves::kTake));
          if (!replace)
            throw SlotHoldsASave("Slot " + std::string(SlotName(target)) + " holds a save of \"" +
                                 *result.replaced + "\"");
        }
        result.achievements = NewlyMetInSlot(copies[0], texts[0].save);
        if (keepAchievements && !result.achievements.empty()) {
          JsonLookup placed({texts[0].save, TextEncoding::kUtf8});
          throw AchievementsWouldUnlock(result.achievements, KnowsAchievementSwitch(placed));
        }
        ChangeSet planned = PlanPlace(copies, texts);
        if (texts[0].header) planned.headerDateAfter = HeaderDate(*texts[0].header);
        return planned;
      });
  result.changedFiles = std::move(outcome.changedFiles);
  result.backup = std::move(outcome.backup);
  return result;
}

}  // namespace quillmarch
