// backups and restore: the backups every change takes, marked and put back.
#include "cli/OptionGroups.h"
#include "cli/Printing.h"
#include "cli/commands/Commands.h"
#include "operations/Checks.h"
#include "operations/Restore.h"

namespace quillmarch::cli {
namespace {

// Writes one array, empty when there are no backups, so a script gets valid JSON either way. The
// keys from id to changes appear for each backup, with null where the slot is unknown.
void PrintBackupsJson(const std::vector<Backup>& backups, std::ostream& out) {
  JsonWriter json(out);
  json.BeginArray();
  for (const Backup& backup : backups) {
    json.BeginObject().Key("id").String(backup.id).Key("slot");
    if (backup.slot)
      json.String(SlotName(*backup.slot));
    else
      json.Null();
    json.Key("time")
        .String(backup.time)
        .Key("reason")
        .String(backup.reason == BackupReason::kWrite ? "write" : "before-restore");
    json.Key("folder").String(backup.folder).Key("damaged").StringOrNull(backup.damage);
    json.Key("files").BeginArray();
    for (const BackupFile& file : backup.files) json.String(file.originalPath);
    json.EndArray().Key("changes").Strings(backup.changes);
    // Only where the player marked it, so that the form of every other backup stays.
    if (backup.kept) json.Key("kept").Bool(true);
    // An empty note counts as no note, so the key is left out once a note has been taken away.
    if (!backup.note.empty()) json.Key("note").String(backup.note);
    json.EndObject();
  }
  json.EndArray();
}

int RunBackups(const Options& options, Context& context) {
  const std::string root = BackupRoot(context.environment);
  std::ostream& out = context.out;
  // The three uses of the command are tried in turn, and each of the first two returns before the
  // list is read. The option group is exclusive, so --keep and --note do not arrive together, and
  // --json matters to the list alone.
  if (options.keep) {
    KeepBackup(root, *options.keep);
    out << "kept " << *options.keep << ": no newer backup pushes it out\n";
    return 0;
  }
  if (options.noteOf) {
    // The declaration's needs demand an operand with --note. An explicit "" is an operand too, and
    // it is what clears the note.
    NoteBackup(root, *options.noteOf, options.Operand().value_or(""));
    out << "noted " << *options.noteOf << '\n';
    return 0;
  }
  const std::vector<Backup> backups = ListBackups(root);
  if (options.json) {
    PrintBackupsJson(backups, out);
  } else if (backups.empty()) {
    out << "No backups in \"" << root << "\".\n";
  } else {
    for (const Backup& backup : backups) {
      for (const std::string& line : BackupLines(backup)) out << line << '\n';
    }
  }
  return 0;
}

int RunRestore(const Options& options, Context& context) {
  // Declared outside the try block because the printing below needs it after the call has
  // succeeded.
  RestoreResult restored;
  try {
    // Without an ID the operand is nullopt, which asks for the newest backup a change took. With
    // one, that backup is put back.
    restored = RestoreBackup(BackupRoot(context.environment), {options.Operand(), options.force});
  } catch (const PlaySavedSince& failure) {
    throw failure.Adding("Add --force to restore it anyway.");
  }
  std::ostream& out = context.out;
  // The slot already held what the backup holds, so no "restored" line is printed and the exit
  // code is still 0.
  if (restored.changedFiles.empty()) {
    out << NothingToChange(*restored.restored.slot) << '\n';
    return 0;
  }
  out << "restored " << restored.restored.id << '\n';
  // Restore has no dry run, hence the fixed false. Two backups are in play here: restored.restored
  // is the one put back, and restored.backup the one taken just before, which is what the "backup:
  // " line names.
  PrintChanges(restored.changes, restored.changedFiles, false, restored.backup, out);
  if (restored.backup) PrintWhatChanged(*restored.backup, "", out);
  return 0;
}

constexpr auto kBackupsRows = std::to_array<Option>({
    {"--json", "", SetJson},
    {"--keep", "ID", [](Options& o, const std::string& value) { o.keep = value; }},
    // The note's TEXT is the command's operand.
    {"--note", "ID", [](Options& o, const std::string& value) { o.noteOf = value; }},
});
// The synopsis is written by hand because TEXT is an operand, and one built from the rows would
// show --note ID without it. The final true makes the group exclusive.
const OptionGroup kBackupsOptions{"[--json] | --keep ID | --note ID TEXT", kBackupsRows, true};

}  // namespace

// The declaration sets no operand text, since the group's synopsis already shows TEXT and the
// usage would print it twice. The two needs tie the operand to --note in both directions: `backups
// --note ID` lacks its text, and `backups TEXT` has a text with nothing to attach it to.
const Command& BackupsCommand() {
  static const Command command{
      .name = "backups",
      .operands = Command::Operands::kOne,
      .groups = {&kBackupsOptions},
      .summary =
          "Lists the backups, newest first, each with what its change did; --keep keeps "
          "one that the newest 30 never push out, --note gives one your own words (\"\" "
          "takes them away).",
      .needs =
          {
              {[](const Options& o) { return o.noteOf && o.operands.empty(); },
               "--note needs the backup and the note: backups --note ID TEXT (\"\" takes it "
               "away)"},
              {[](const Options& o) { return !o.noteOf && !o.operands.empty(); },
               "a TEXT goes with --note only: backups --note ID TEXT"},
          },
      .run = RunBackups,
  };
  return command;
}

// The static object is built on the first call and outlives each caller, so the address that
// Registry stores stays good.
const Command& RestoreCommand() {
  static const Command command{
      .name = "restore",
      .operand = "[ID]",
      .operands = Command::Operands::kOne,
      .groups = {&kForceOption},
      .summary =
          "Puts one slot back as the newest backup a change took (or the one named) holds "
          "it, and refuses a slot the game has saved since unless --force is given.",
      .run = RunRestore,
  };
  return command;
}

}  // namespace quillmarch::cli
