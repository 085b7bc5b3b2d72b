// slots, export, import and copy: what each slot holds, and whole slots moved between slots,
// stores and files.
#include "operations/Slots.h"
#include "cli/OptionGroups.h"
#include "cli/Printing.h"
#include "cli/commands/Commands.h"
#include "locate/Sources.h"
#include "operations/Checks.h"
#include "operations/SlotPackage.h"
#include "save/SlotHeader.h"
#include "system/Files.h"

namespace quillmarch::cli {
namespace {

// --- slots

void PrintSlotJson(const SlotSummary& slot, JsonWriter& json) {
  // An empty slot gets only "slot" and "empty". A slot with a save has no "empty" key at all, so
  // readers must test for its presence and not expect false.
  json.BeginObject().Key("slot").String(SlotName(slot.slot));
  if (slot.empty) {
    json.Key("empty").Bool(true).EndObject();
    return;
  }
  const HeaderFacts& facts = slot.facts;
  json.Key("name").StringOrNull(facts.name);
  // The header's numbers as it writes them.
  json.Key("cash").Raw(facts.cash.value_or("null")).Key("fans").Raw(facts.fans.value_or("null"));
  // The header keeps one running week number, which GameDateOf splits into three parts. All three
  // keys are written either way, as nulls when the week is missing.
  if (facts.currentWeek) {
    const GameDate date = GameDateOf(*facts.currentWeek);
    json.Key("year")
        .Number(date.year)
        .Key("month")
        .Number(date.month)
        .Key("week")
        .Number(date.week);
  } else {
    json.Key("year").Null().Key("month").Null().Key("week").Null();
  }
  json.Key("date").StringOrNull(facts.date).Key("file").String(slot.file);
  json.Key("warning").StringOrNull(slot.warning).Key("damaged").StringOrNull(slot.damaged);
  json.EndObject();
}

void PrintSlotLine(const SlotSummary& slot, std::ostream& out) {
  out << SlotName(slot.slot) << ": ";
  if (slot.empty) {
    out << "no save\n";
    return;
  }
  const HeaderFacts& facts = slot.facts;
  out << facts.name.value_or("(no name)") << ", cash " << facts.cash.value_or("-") << ", fans "
      << facts.fans.value_or("-");
  if (facts.currentWeek) {
    const GameDate date = GameDateOf(*facts.currentWeek);
    out << ", year " << date.year << " month " << date.month << " week " << date.week;
  }
  if (facts.date) out << ", saved " << *facts.date;
  out << " (" << slot.file << ")";
  // Damage does not replace the facts: a damaged slot still shows what its header told, with the
  // fault after the file name.
  if (slot.damaged) out << "; damaged: " << *slot.damaged;
  if (slot.warning) out << "; warning: " << *slot.warning;
  out << '\n';
}

// The summaries are all gathered before the first character is written, so a failure while
// gathering them leaves no partial list or unclosed array on stdout.
int RunSlots(const Options& options, Context& context) {
  const std::vector<SlotSummary> slots = SummariseSlots(*context.store);
  if (!options.json) {
    for (const SlotSummary& slot : slots) PrintSlotLine(slot, context.out);
    return 0;
  }
  JsonWriter json(context.out);
  json.BeginArray();
  for (const SlotSummary& slot : slots) PrintSlotJson(slot, json);
  json.EndArray();
  return 0;
}

// --- export

int RunExport(const Options& options, Context& context) {
  // Declared outside the try block because the printing below needs it. Only ExportFileExists is
  // caught; other failures pass through as they are.
  ExportResult exported;
  try {
    exported = ExportSlot(*context.store, options.slot, options.out);
  } catch (const ExportFileExists& failure) {
    // The operation does not know the command line, so the hint about --out is added here.
    throw failure.Continued(": name another with --out").NothingChanged();
  }
  std::ostream& out = context.out;
  const std::string name(SlotName(options.slot));
  if (options.json) {
    JsonWriter(out)
        .BeginObject()
        .Key("slot")
        .String(name)
        .Key("file")
        .String(exported.file)
        .Key("company")
        .String(exported.company)
        .Key("snapshots")
        .Number(static_cast<long long>(exported.snapshots))
        .EndObject();
    return 0;
  }
  out << "exported slot " << name;
  // An empty company name is left out of the sentence, while the JSON form writes it as an empty
  // string.
  if (!exported.company.empty()) out << " (\"" << exported.company << "\")";
  // Only a count of 1 takes the singular: 0 and 4 both read "level snapshots".
  out << " with " << exported.snapshots << " level snapshot" << (exported.snapshots == 1 ? "" : "s")
      << " to " << exported.file << '\n';
  return 0;
}

constexpr auto kOutRows = std::to_array<Option>(
    {{"--out", "FILE", [](Options& o, const std::string& value) { o.out = value; }}});
const OptionGroup kOut{"", kOutRows};

// --- import and copy: a packed slot put into another

// What the command puts where.
struct Placing {
  // Moved out by Place when the slot is written, so nothing may read it after that.
  SlotExport package;
  // Held by value, so RunCopy can point it at another store without touching the source store in
  // the context.
  StoreLocation target;
  // Both callers set this; the default only keeps the field from being uninitialised.
  Slot slot = Slot::k1;
  std::string what;  // "imported FILE", "copied slot 1"
};

// Runs after the package has been moved away, so it reads only the slot and wording from placing
// and gets compacted as its own argument.
void PrintPlaced(const PlaceResult& placed, const Placing& placing, bool compacted,
                 const Options& options, std::ostream& out) {
  const std::string into(SlotName(placing.slot));
  if (options.json) {
    JsonWriter json(out);
    json.BeginObject().Key("slot").String(into).Key("company").String(placed.company);
    json.Key("replaced").StringOrNull(placed.replaced).Key("dryRun").Bool(options.dryRun);
    json.Key("compacted").Bool(compacted).Key("changed").Strings(placed.changedFiles);
    json.Key("backup");
    WriteBackupFolder(placed.backup, json);
    json.EndObject();
    return;
  }
  // Nothing was written, so the text form says just that. In JSON the same outcome shows as an
  // empty "changed" list.
  if (placed.changedFiles.empty()) {
    out << NothingToChange(placing.slot) << '\n';
    return;
  }
  // what is phrased by the caller to fit both endings: "copied slot 1 ("Acme") into slot 3" when
  // done, "copied slot 1 ("Acme") would go into slot 3" on a dry run.
  out << placing.what << " (\"" << placed.company << "\") " << (options.dryRun ? "would go " : "")
      << "into slot " << into << '\n';
  if (compacted) out << "note: " << kCompactedNote << '\n';
  if (placed.replaced) out << "replaced: \"" << *placed.replaced << "\"\n";
  PrintChanges({}, placed.changedFiles, options.dryRun, placed.backup, out);
  // The comparison is made against the backup, so it is skipped when the result has none.
  if (placed.backup) PrintWhatChanged(*placed.backup, "", out);
}

// The common end of import and copy: writes the package into the target, then reports. It takes
// placing by value because it uses up the package; both callers hand theirs over with std::move.
int Place(Placing placing, const Options& options, Context& context) {
  // Read before the package is moved below, so that the report does not depend on a moved-from
  // object.
  const bool compacted = placing.package.compacted;
  PlaceResult placed;
  try {
    placed = PlaceSlot(placing.target, placing.slot, std::move(placing.package), options.replace,
                       BackupRoot(context.environment), ModeOf(options), Disagreeing(options),
                       Snapshots::kFromPackage, options.keepAchievements);
  } catch (const SlotHoldsASave& failure) {
    // The operation only reports that the slot is taken; the flag that allows replacing it belongs
    // to the command line and is named here. Place is shared, so import and copy give the same
    // advice.
    throw failure.Continued(": add --replace to replace it").NothingChanged();
  }
  if (!placed.achievements.empty())
    context.err << AchievementsSentence(placed.achievements) << '\n';
  PrintPlaced(placed, placing, compacted, options, context.out);
  return 0;
}

// Reads the file into a package, prints its notes and leaves the writing to Place. The work runs
// inside WithChangeOptions, as copy's does.
int RunImport(const Options& options, Context& context) {
  return WithChangeOptions([&] {
    // The dereference relies on the first entry of import's needs, which refuses a command line
    // without an operand.
    const std::string file = *options.Operand();
    Placing placing{ReadExportFileToImport(file, options.force), *context.store, options.slot,
                    "imported " + file};
    // On stderr, so that what scripts read stays as it is.
    for (const std::string& note : placing.package.notes) context.err << note << '\n';
    // Must come after the notes are printed, since the package that holds them leaves with placing
    // here.
    return Place(std::move(placing), options, context);
  });
}

// Packs the source slot and settles the target store, then hands both to Place. The target starts
// as the source store and changes only when --to-offline or --to-path is given.
int RunCopy(const Options& options, Context& context) {
  return WithChangeOptions([&] {
    const StoreLocation& source = *context.store;
    // Packing comes before the target is located, so a source slot that cannot be packed is
    // reported first. Dereferencing options.to relies on copy's needs entry, which refuses a
    // command line without --to.
    Placing placing{PackSlot(source, options.slot, Disagreeing(options)), source, *options.to,
                    "copied slot " + std::string(SlotName(options.slot))};
    if (options.toSource) placing.target = LocateStore(*options.toSource, context.environment);
    // Comes second, so the path would win if both options were set.
    if (options.toPath) placing.target = NamedStore(*options.toPath, context.environment);
    // Where the target is another store, its own note, as every command gives its store's.
    if ((options.toSource || options.toPath) && placing.target.cloudNote)
      context.err << *placing.target.cloudNote << '\n';
    // A slot copied onto itself already holds that save, however it was named.
    if (placing.slot == options.slot &&
        CanonicalPath(placing.target.storePath) == CanonicalPath(source.storePath)) {
      // Returns before Place, so such a copy neither asks for --replace nor writes anything.
      // Comparing canonical paths catches a --to-path that spells the source store differently:
      // slot 2 with --to 2 stops here, while --to 3 in the same store goes on.
      context.out << NothingToChange(placing.slot) << '\n';
      return 0;
    }
    return Place(std::move(placing), options, context);
  });
}

// import's slot: a numbered one, given.
constexpr auto kImportSlotRows = std::to_array<Option>({{"--slot", "1|2|3|4|5", SetSlot}});
const OptionGroup kImportSlot{"--slot 1|2|3|4|5", kImportSlotRows};

// ParseSlot can also yield the autosave, which is a valid source but not a valid target, so kAuto
// is turned away separately. options.to is set only once the value has passed: "3" is stored,
// "auto" throws and leaves it unset.
void SetTo(Options& options, const std::string& value) {
  const std::optional<Slot> slot = ParseSlot(value);
  if (!slot || slot == Slot::kAuto) throw UsageError{"--to takes 1, 2, 3, 4 or 5"};
  options.to = *slot;
}
constexpr auto kToRows = std::to_array<Option>({{"--to", "1|2|3|4|5", SetTo}});
const OptionGroup kTo{"--to 1|2|3|4|5", kToRows};
// --to-offline takes no value, so its setter ignores the string and stores a fixed source.
// --to-path keeps the text as given, and RunCopy resolves it later.
constexpr auto kToStoreRows = std::to_array<Option>({
    {"--to-offline", "",
     [](Options& o, const std::string&) { o.toSource = StoreSource::kOffline; }},
    {"--to-path", "FILE", [](Options& o, const std::string& value) { o.toPath = value; }},
});
const OptionGroup kToStore{"", kToStoreRows, true};

}  // namespace

// Has no slot option, because the command goes through all the slots of the store.
const Command& SlotsCommand() {
  static const Command command{
      .name = "slots",
      .groups = {&kSourceOptions, &kJsonOption},
      .summary = "Shows what each slot holds, as the game's load screen does.",
      .run = RunSlots,
  };
  return command;
}

const Command& ExportCommand() {
  static const Command command{
      .name = "export",
      .groups = {&kSourceOptions, &kSlotOption, &kOut, &kJsonOption},
      .summary =
          "Writes one slot (its save, header and the level snapshots of the same "
          "company) to one file, <company>-slot<N>.gdtsave by default.",
      .run = RunExport,
  };
  return command;
}

// Each needs entry pairs a test that is true when the command line will not do with the message
// for it. The operand needs such a test because Operands::kOne does not demand one by itself: tree
// uses it with an optional path. slotGiven tells a slot the user named from the one options starts
// with.
const Command& ImportCommand() {
  static const Command command{
      .name = "import",
      .operand = "FILE",
      .operands = Command::Operands::kOne,
      .groups = {&kSourceOptions, &kImportSlot, &kReplaceOption, &kChangeOptions, &kJsonOption},
      .summary =
          "Puts an exported file into a slot, as the game itself takes a shared save: a "
          "slot that holds a save is replaced only with --replace, and restore undoes it.",
      .needs =
          {
              {[](const Options& o) { return o.operands.empty() || !o.slotGiven; },
               "import needs the file and the slot to put it in: import FILE --slot N"},
              // The autosave is the game's own: a save goes into a numbered slot, as copy --to
              // takes.
              {[](const Options& o) { return o.slot == Slot::kAuto; },
               "import puts a save into slot 1, 2, 3, 4 or 5, not the autosave"},
          },
      .run = RunImport,
  };
  return command;
}

// --slot names the slot copied from and --to the one copied into. Because options.to is an
// optional, leaving --to out can be told from choosing slot 1.
const Command& CopyCommand() {
  static const Command command{
      .name = "copy",
      .groups = {&kSourceOptions, &kSlotOption, &kTo, &kToStore, &kReplaceOption, &kChangeOptions,
                 &kJsonOption},
      .summary =
          "Copies one slot into another, of the same store, the Offline one or a store "
          "file: a slot that holds a save is replaced only with --replace, and restore "
          "undoes it.",
      .needs = {{[](const Options& o) { return !o.to.has_value(); },
                 "copy needs the slot to copy into: --to 1, 2, 3, 4 or 5"}},
      .run = RunCopy,
  };
  return command;
}

}  // namespace quillmarch::cli
