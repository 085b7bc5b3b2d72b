#include "operations/SlotPackage.h"

#include <filesystem>

#include "common/Failure.h"
#include "operations/Checks.h"
#include "operations/SlotCopies.h"
#include "save/SlotHeader.h"
#include "save/SlotMove.h"
#include "system/Files.h"
#include "system/NewFile.h"

namespace quillmarch {
namespace {

// An entry's save and the header shown for it, as the game loads them; none where it holds
// no save.
std::optional<SaveWithHeader> LoadedEntry(Store& store, const StoreLocation& location,
                                          SlotEntry entry) {
  const SlotCopies copies(store, location, entry);
  copies.CheckCopiesAgree();
  if (copies.Empty()) return std::nullopt;
  SaveWithHeader loaded{std::nullopt, copies.LoadedSaveUtf8()};
  if (const std::optional<SlotCopies::Header> header = copies.ShownHeader())
    loaded.header = header->text;
  return loaded;
}

bool KeptInName(unsigned char c) {
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c == ' ' || c == '-' || c == '_';
}

}  // namespace

SlotExport PackSlot(const StoreLocation& location, Slot slot) {
  Store store = OpenStoreToRead(location.storePath);
  std::optional<SaveWithHeader> main = LoadedEntry(store, location, slot);
  if (!main) throw NoSave(slot);
  SlotExport exported;
  exported.slot = slot;
  exported.main = std::move(*main);
  const std::optional<std::string> company = CompanyUid(exported.main.save);
  for (int level = 1; level <= kSnapshotLevels; ++level) {
    std::optional<SaveWithHeader> snapshot = LoadedEntry(store, location, {slot, level});
    // Only the same company's: the game's own sharing leaves another company's behind.
    if (snapshot && company && CompanyUid(snapshot->save) == company)
      exported.snapshots[static_cast<std::size_t>(level - 1)] = std::move(snapshot);
  }
  return exported;
}

std::string ExportFileName(const SlotExport& slot) {
  const std::string company =
      slot.main.header ? ReadHeaderFacts(*slot.main.header).name.value_or("") : "";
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

ExportResult ExportSlot(const StoreLocation& location, Slot slot, const std::string& file) {
  const SlotExport exported = PackSlot(location, slot);
  const std::string text = ExportText(exported);
  ExportResult result;
  result.file = file.empty() ? ExportFileName(exported) : file;
  if (exported.main.header)
    result.company = ReadHeaderFacts(*exported.main.header).name.value_or("");
  for (const std::optional<SaveWithHeader>& snapshot : exported.snapshots)
    result.snapshots += snapshot ? 1 : 0;
  std::error_code error;
  if (std::filesystem::exists(PathFromUtf8(result.file), error))
    throw Failure("The file \"" + result.file +
                  "\" exists already: name another with --out. Nothing was changed.");
  NewFile out(result.file);
  out.Write(text);
  out.Commit();
  return result;
}

}  // namespace quillmarch
