// get, tree, search, diff and check: any value of the save by its path, what differs, and
// whether the game would load it.
#include <functional>
#include <limits>

#include "cli/OptionGroups.h"
#include "cli/Printing.h"
#include "cli/ValueListing.h"
#include "cli/commands/Commands.h"
#include "common/Failure.h"
#include "operations/Checks.h"
#include "operations/ReadSlot.h"
#include "operations/SlotDiff.h"
#include "save/LoadCheck.h"
#include "save/Text.h"

namespace quillmarch::cli {
namespace {

// --- get, tree and search

// They read the save as it lies, converting only the values they show; a failure names the
// slot and the store.
int RunListing(const Options& options, Context& context,
               const std::function<void(SaveDocument& save, std::ostream& out)>& print) {
  // The try block sits inside the callback, so only failures from print get the prefix. Those
  // raised before the callback runs, while the save is being opened, pass through unchanged.
  WithSlotSave(*context.store, options.slot, [&](SaveDocument& save, const std::string& readFrom) {
    try {
      print(save, context.out);
    } catch (const Failure& failure) {
      // A new Failure is built because the text goes in front: "Slot 1 of STORE: " and then the
      // original message. The detail is carried over, or it would be lost here.
      throw Failure("Slot " + std::string(SlotName(options.slot)) + " of " + readFrom + ": " +
                        failure.Message(),
                    failure.Detail());
    }
  });
  return 0;
}

// A bad path is told before the save is read.
int RunGet(const Options& options, Context& context) {
  // The dereference relies on get's needs entry, which refuses a missing path.
  const JsonPath path = ParseJsonPath(*options.Operand());
  return RunListing(options, context, [&](SaveDocument& save, std::ostream& out) {
    PrintValue(save.Lookup(), path, options.json, out);
  });
}

int RunTree(const Options& options, Context& context) {
  // The path is optional here, unlike get's: without one the empty path is parsed, which stands
  // for the whole save.
  const JsonPath path = ParseJsonPath(options.Operand().value_or(""));
  return RunListing(options, context, [&](SaveDocument& save, std::ostream& out) {
    PrintTree(save.Lookup(), path, options.depth, options.json, out);
  });
}

int RunSearch(const Options& options, Context& context) {
  return RunListing(options, context, [&](SaveDocument& save, std::ostream& out) {
    // Search works on the save's text, where get and tree go through Lookup to the path they were
    // given.
    PrintSearch(save.Text(), *options.Operand(), options.json, out);
  });
}

// Accepts 0 and up. Very large depths are lowered to the greatest int instead of being refused.
void SetDepth(Options& options, const std::string& value) {
  const std::optional<long long> depth = WholeNumberOf(value);
  // Negative numbers must be stopped before the cast below, which would turn -1 into the largest
  // std::size_t.
  if (!depth || *depth < 0) throw UsageError{"--depth takes a whole number: 0, 1, 2 ..."};
  // The minimum is taken as long long, before the narrowing can matter. With a 32-bit int, 3 stays
  // 3 and 5000000000 becomes 2147483647.
  options.depth =
      static_cast<std::size_t>(std::min<long long>(*depth, std::numeric_limits<int>::max()));
}
constexpr auto kDepthRows = std::to_array<Option>({{"--depth", "D", SetDepth}});
const OptionGroup kDepth{"", kDepthRows};

// --- check

std::string_view SeverityName(LoadFinding::Severity severity) {
  // As there is no default case, a compiler can point out a severity that is not handled.
  // kNewerGame leaves the switch for the return below it.
  switch (severity) {
    case LoadFinding::Severity::kError:
      return "error";
    case LoadFinding::Severity::kWarning:
      return "warning";
    case LoadFinding::Severity::kNewerGame:
      break;
  }
  return "newer";
}

// An id the game does not know, in a save made with mods: likely a missing mod's.
bool LikelyFromAMod(const LoadFinding& finding, const std::vector<std::string>& mods) {
  // With no mods listed this is false for each finding, so unknown ids then stay among the
  // ordinary ones.
  return finding.unknownId && !mods.empty();
}

// "loads" depends on errors alone, so it can be true beside a list of warnings. Two keys appear
// only when they apply: "likelyFromAMod" on a finding, and "mods" when the save names some. Their
// absence means no.
void PrintCheckJson(const std::vector<LoadFinding>& findings, const std::vector<std::string>& mods,
                    std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject().Key("loads").Bool(!HasErrors(findings)).Key("findings").BeginArray();
  for (const LoadFinding& finding : findings) {
    json.BeginObject()
        .Key("severity")
        .String(SeverityName(finding.severity))
        .Key("path")
        .String(finding.path)
        .Key("message")
        .String(finding.message);
    if (LikelyFromAMod(finding, mods)) json.Key("likelyFromAMod").Bool(true);
    json.EndObject();
  }
  json.EndArray();
  if (!mods.empty()) json.Key("mods").Strings(mods);
  json.EndObject();
}

// Prints in two passes over the same findings: first those not put down to mods, then the others
// indented under one heading. Each pass keeps the order of the list. Of three findings where only
// the second is a mod's, the first and third come first, then the heading, then the second.
void PrintCheckText(const std::vector<LoadFinding>& findings, const std::vector<std::string>& mods,
                    Slot slot, std::ostream& out) {
  // A finding with an empty path concerns the save as a whole and is labelled so.
  const auto print = [&](const LoadFinding& finding, std::string_view indent) {
    out << indent << SeverityName(finding.severity) << ": "
        << (finding.path.empty() ? "the save" : finding.path) << ": " << finding.message << '\n';
  };
  // Only the first finding is looked at, so this relies on CheckSave putting a newer-game finding
  // at the front. Its message is worked into the sentence, and the rest of the report, with the
  // closing line, is skipped.
  if (!findings.empty() && findings.front().severity == LoadFinding::Severity::kNewerGame) {
    out << "Slot " << SlotName(slot) << "'s save was " << findings.front().message << ".\n";
    return;
  }
  for (const LoadFinding& finding : findings) {
    if (!LikelyFromAMod(finding, mods)) print(finding, "");
  }
  // Holds the heading back until the first such finding turns up, so it is printed once, or not at
  // all when there are none.
  bool modsSaid = false;
  for (const LoadFinding& finding : findings) {
    if (!LikelyFromAMod(finding, mods)) continue;
    if (!modsSaid)
      out << "Ids the game does not know, " << kLikelyFromAMod << " (the save was made with "
          << ModsWords(mods) << "; rescue --mend takes out those the game keeps empty):\n";
    modsSaid = true;
    print(finding, "  ");
  }
  // Warnings do not hold this line back: a save with warnings alone lists them and still ends with
  // it.
  if (!HasErrors(findings)) out << "The game would load slot " << SlotName(slot) << ".\n";
}

// 1 where the game would not load the slot's save. The check takes a damaged save as it is:
// it is there to name every fault. Where the save was made with mods, the ids the game does
// not know are told apart as likely theirs.
int RunCheck(const Options& options, Context& context) {
  // The callback returns nothing, so the exit status is carried out through this captured
  // variable. It stays 0 unless errors are found.
  int status = 0;
  WithSlotSave(
      *context.store, options.slot,
      [&](SaveDocument& save, const std::string& readFrom) {
        const std::vector<LoadFinding> findings = CheckSave(save);
        // Mods are found by looking values up in the save, so they are only asked for when the
        // document has no fault. A damaged save gets an empty list, and none of its findings are
        // then put down to a mod.
        const std::vector<std::string> mods =
            save.Fault() ? std::vector<std::string>() : ModsOf(save.Lookup());
        if (options.json)
          PrintCheckJson(findings, mods, context.out);
        else
          PrintCheckText(findings, mods, options.slot, context.out);
        // The report is already on stdout by now. The verdict follows on stderr, and the outcome
        // is a status of 1 and not a thrown failure.
        if (!HasErrors(findings)) return;
        context.err << "The game would not load slot " << SlotName(options.slot) << " of "
                    << readFrom << ".\n";
        status = 1;
      },
      DamagedSaves::kTake);
  return status;
}

// --- diff

int RunDiff(const Options& options, Context& context) {
  // Copied because options is const and the ID still has to be filled in. Diff's first needs entry
  // makes sure against is set.
  DiffAgainst against = *options.against;
  // The ID comes as an operand, apart from the option that chose the kind. Without one it is
  // empty, which selects the slot's newest backup. For a file or a slot it is also empty, since
  // needs refuses an operand there.
  against.backupId = options.Operand().value_or("");
  const SlotDiff diff =
      DiffSlot(*context.store, options.slot, against, BackupRoot(context.environment));
  std::ostream& out = context.out;
  if (options.json) {
    JsonWriter json(out);
    json.BeginObject().Key("against").String(diff.against).Key("changes");
    WriteValueChanges(diff.changes, json);
    json.EndObject();
    return 0;
  }
  // Returns early so that a save compared with an empty slot gives one sentence and not a listing
  // of every value.
  if (diff.againstEmpty) {
    out << "Slot " << SlotName(options.slot) << " held no save in " << diff.against
        << ": the whole save is new.\n";
    return 0;
  }
  if (diff.changes.empty())
    out << "No difference: slot " << SlotName(options.slot) << " holds the values of "
        << diff.against << ".\n";
  PrintValueChanges(diff.changes, out);
  return 0;
}

// Each option replaces the whole of o.against, so nothing from one kind mixes with another. The
// default DiffAgainst must stay the backup kind: --against-backup sets nothing more, and the needs
// test on the operand lets only that kind through.
constexpr auto kAgainstRows = std::to_array<Option>({
    {"--against-backup", "", [](Options& o, const std::string&) { o.against = DiffAgainst{}; }},
    {"--against-file", "EXPORT",
     [](Options& o, const std::string& value) {
       // Filled by position: the export's path is the third field, and the empty string before it
       // is not the path.
       o.against = DiffAgainst{DiffAgainst::Kind::kFile, "", value, Slot::k1};
     }},
    {"--against-slot", "1|2|3|4|5|auto",
     [](Options& o, const std::string& value) {
       const std::optional<Slot> slot = ParseSlot(value);
       // Here the autosave is accepted, unlike for copy's --to, because the other slot is only
       // read.
       if (!slot) throw UsageError{"--against-slot takes 1, 2, 3, 4, 5 or auto"};
       o.against = DiffAgainst{DiffAgainst::Kind::kSlot, "", "", *slot};
     }},
});
// The backup's ID is diff's operand, given with --against-backup alone.
const OptionGroup kAgainst{
    "--against-backup [ID] | --against-file EXPORT | --against-slot 1|2|3|4|5|auto", kAgainstRows,
    true};

}  // namespace

// The path is required, and the needs entry is what enforces it; RunGet dereferences the operand
// without a test of its own.
const Command& GetCommand() {
  static const Command command{
      .name = "get",
      .operand = "PATH",
      .operands = Command::Operands::kOne,
      .groups = {&kSourceOptions, &kSlotOption, &kJsonOption},
      .summary =
          "Prints any one value of the save exactly as stored, by its path: a JSON "
          "Pointer (/company/staff/1/dF) or the dotted form (company.staff[1].dF, any "
          "name quoted as JSON in brackets: company.flags[\"a=b\"], as set needs a name "
          "holding =).",
      .needs = {{[](const Options& o) { return o.operands.empty(); },
                 "get needs the path of a value: get company.cash, get /company/cash"}},
      .run = RunGet,
  };
  return command;
}

// Has no needs entry, since both the path and the depth may be left out.
const Command& TreeCommand() {
  static const Command command{
      .name = "tree",
      .operand = "[PATH]",
      .operands = Command::Operands::kOne,
      .groups = {&kSourceOptions, &kSlotOption, &kDepth, &kJsonOption},
      .summary =
          "Lists the values under a path (the whole save without one), --depth levels "
          "down (1 by default), with each one's kind.",
      .run = RunTree,
  };
  return command;
}

const Command& SearchCommand() {
  static const Command command{
      .name = "search",
      .operand = "TEXT",
      .operands = Command::Operands::kOne,
      .groups = {&kSourceOptions, &kSlotOption, &kJsonOption},
      .summary = "Lists every value whose name or value holds TEXT, case ignored.",
      .needs = {{[](const Options& o) { return o.operands.empty(); },
                 "search needs the text to look for: search hype"}},
      .run = RunSearch,
  };
  return command;
}

// The order of the needs entries matters. The second dereferences o.against, so the first must
// already have stopped a command line without any --against option.
const Command& DiffCommand() {
  static const Command command{
      .name = "diff",
      .operands = Command::Operands::kOne,
      .groups = {&kAgainst, &kSourceOptions, &kSlotOption, &kJsonOption},
      .summary =
          "Lists each value that differs, PATH: OLD -> NEW, from a backup (the slot's "
          "newest without an ID), an export file or another slot to the slot's save now.",
      .needs =
          {
              {[](const Options& o) { return !o.against; },
               "diff needs what to compare with: --against-backup [ID], --against-file EXPORT "
               "or --against-slot N"},
              {[](const Options& o) {
                 // Only a backup is picked by ID. Without this test a stray operand beside
                 // --against-file or --against-slot would be copied into backupId by RunDiff.
                 return !o.operands.empty() && o.against->kind != DiffAgainst::Kind::kBackup;
               },
               "an ID goes with --against-backup only"},
          },
      .run = RunDiff,
  };
  return command;
}

// Works from the source and slot options alone. The exit status promised in the summary comes from
// RunCheck's return value, so scripts can rely on it without reading the output.
const Command& CheckCommand() {
  static const Command command{
      .name = "check",
      .groups = {&kSourceOptions, &kSlotOption, &kJsonOption},
      .summary =
          "Tells whether the game would load the slot's save, naming each error (and "
          "warning); exit 1 where it would not.",
      .run = RunCheck,
  };
  return command;
}

}  // namespace quillmarch::cli
