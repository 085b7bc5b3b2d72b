/*
 * Runs the command line program inside the test process and compares its exit code and the text of
 * both its streams. RunWith passes the arguments to RunCli with string streams and a made-up
 * environment, and CliTest adds a temporary folder with a small store and a home where backups go.
 * The codes tell outcomes apart: 0 for done, 1 for a command that failed, was refused or found a
 * save the game would not load, 2 for wrong usage. Tests of refusals often compare the store's
 * bytes and the list of backups as well, since a refused change must leave both alone.
 */
#include "cli/Cli.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "RuleCases.h"
#include "TestSupport.h"
#include "encoding/ConvertText.h"
#include "operations/Backups.h"
#include "save/Json.h"
#include "store/Store.h"

namespace quillmarch {
namespace {

using test::TempDir;
using test::Utf16;

// The streams are kept apart so that a test can require one of them to be empty, or a note to stay
// out of the values.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// A system with nothing in it: the tests name their stores, or build a home for the finder.
const Environment kNoHome{};

// The arguments begin with the command itself; no program name goes before it.
Outcome RunWith(const std::vector<std::string>& args, const Environment& environment = kNoHome) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunCli(args, out, err, environment);
  return {code, out.str(), err.str()};
}

// GoogleTest builds a new object for each test, so folder, store and home are not shared, and a
// test may count backups from zero.
class CliTest : public testing::Test {
 protected:
  Outcome Run(const std::vector<std::string>& args) { return RunWith(args, home_); }

  void SetUp() override {
    // The raw string keeps \t as a JSON escape: text output shows a real tab, JSON output the two
    // characters. The save has no header, no version and no lists, which several tests below rely
    // on.
    CreateStore(path_, {{"slot_1", Utf16(R"({"company":{"name":"Tab\tCo","cash":70000,)"
                                         R"("fans":12,"researchPoints":3}})")}});
  }
  // Stays ahead of path_ and home_: members are initialised in the order of declaration, and both
  // are built from this folder.
  TempDir dir_;
  std::string path_ = dir_.File("store.localstorage");
  Environment home_ = test::HomeAt(dir_.path() / "home");
};

TEST_F(CliTest, ReadPrintsTheFieldsFound) {
  const Outcome text = Run({"read", "--path", path_});
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.out, "cash: 70000\nname: Tab\tCo\nfans: 12\nresearchPoints: 3\n");
  // Names slot 1 and joins the path with '='; the call above did neither and reads the same slot,
  // so slot 1 is the default.
  const Outcome json = Run({"read", "--path=" + path_, "--slot", "1", "--json"});
  // The path goes through EscapeJsonString because a Windows path holds backslashes. Values the
  // save lacks are left out, not given as null.
  EXPECT_EQ(json.out, R"({"cash":70000,"name":"Tab\tCo","fans":12,"researchPoints":3,)"
                      R"("readFrom":")" +
                          EscapeJsonString(path_) + "\"}\n");
}

TEST_F(CliTest, WritePrintsWhatItChanged) {
  // Fans are 12 already, so only cash is reported as changed, though both options were given.
  const Outcome written = Run({"write", "--path", path_, "--cash", "999", "--fans", "12"});
  EXPECT_EQ(written.code, 0);
  const std::vector<Backup> backups = ListBackups(BackupRoot(home_));
  ASSERT_EQ(backups.size(), 1U);
  EXPECT_EQ(written.out,
            "cash: 70000 -> 999\nchanged: " + path_ + "\nbackup: " + backups[0].folder + "\n");
  EXPECT_EQ(Run({"read", "--path", path_}).out,
            "cash: 999\nname: Tab\tCo\nfans: 12\nresearchPoints: 3\n");
  // Without a value it is wrong usage; with the values the slot holds it says so.
  const Outcome nothing = Run({"write", "--path", path_});
  EXPECT_EQ(nothing.code, 2);
  EXPECT_TRUE(nothing.err.starts_with("quillmarch-cli: write needs a value to change: --cash"))
      << nothing.err;
  // Cash is 999 since the write above. Naming the default slot or asking for a dry run makes no
  // difference: nothing to change is a success, with exit code 0.
  for (const char* dry : {"--slot=1", "--dry-run"}) {
    const Outcome same = Run({"write", "--path", path_, "--cash", "999", dry});
    EXPECT_EQ(same.code, 0) << dry;
    EXPECT_EQ(same.out, "Nothing to change: slot 1 already holds these values.\n") << dry;
  }
  // Still the first write's backup alone: a write that changes nothing takes none.
  EXPECT_EQ(ListBackups(BackupRoot(home_)).size(), 1U);
}

TEST_F(CliTest, DryRunShowsTheChangeAndWritesNothing) {
  const std::string before = test::ReadFileBytes(path_);
  const Outcome dry = Run({"write", "--path", path_, "--cash", "5", "--dry-run"});
  EXPECT_EQ(dry.code, 0) << dry.err;
  // The report says "would change" and has no backup line, since a dry run takes no backup.
  EXPECT_EQ(dry.out, "cash: 70000 -> 5\nwould change: " + path_ + "\n");
  EXPECT_EQ(test::ReadFileBytes(path_), before);
  EXPECT_TRUE(ListBackups(BackupRoot(home_)).empty());
  // A dry run checks as a Write does.
  EXPECT_EQ(Run({"write", "--path", path_, "--fans", "-1", "--dry-run"}).err,
            "Out of range for fans: \"-1\" is not a whole number of 0 or more. Nothing was "
            "changed.\n");
}

TEST_F(CliTest, BackupsAsJsonAndRestoreSaysWhatItChanged) {
  // An empty list is an answer and names the folder looked in.
  EXPECT_EQ(Run({"backups"}).out, "No backups in \"" + BackupRoot(home_) + "\".\n");
  ASSERT_EQ(Run({"write", "--path", path_, "--cash", "5"}).code, 0);
  const std::vector<Backup> taken = ListBackups(BackupRoot(home_));
  ASSERT_EQ(taken.size(), 1U);
  const Backup& backup = taken[0];
  // The whole output is compared, so a new field or another order of fields fails here. This
  // backup is neither kept nor noted, and has no field for either.
  EXPECT_EQ(Run({"backups", "--json"}).out,
            "[{\"id\":\"" + backup.id + "\",\"slot\":\"1\",\"time\":\"" + backup.time +
                "\",\"reason\":\"write\",\"folder\":\"" + EscapeJsonString(backup.folder) +
                "\",\"damaged\":null,\"files\":[\"" + EscapeJsonString(path_) +
                "\"],\"changes\":[\"company.cash: 70000 -> 5\"]}]\n");
  // That is 10 characters of date, the T, 12 of time with its milliseconds, and the Z.
  EXPECT_EQ(backup.time.size(), 24U);  // 2026-12-16T02:30:12.345Z
  // Each backup says what its change did, through the same diff as `diff`.
  EXPECT_EQ(Run({"backups"}).out,
            backup.id + "\n  " + path_ + "\n  what changed:\n    company.cash: 70000 -> 5\n");

  const Outcome restored = Run({"restore", "--force", backup.id});
  EXPECT_EQ(restored.code, 0) << restored.err;
  const std::vector<Backup> now = ListBackups(BackupRoot(home_));
  // A restore first takes a backup of what it replaces. ListBackups puts the newest first, so that
  // one is now[0] and the write's has moved to now[1].
  ASSERT_EQ(now.size(), 2U);
  EXPECT_EQ(now[0].reason, BackupReason::kBeforeRestore);
  EXPECT_EQ(restored.out, "restored " + backup.id + "\ncash: 5 -> 70000\nchanged: " + path_ +
                              "\nbackup: " + now[0].folder +
                              "\nwhat changed:\n  company.cash: 5 -> 70000\n");
  // A search back from position 0 can match only at the start, so a result of 0 means the output
  // begins with this text. The tests below use the same form.
  EXPECT_EQ(Run({"read", "--path", path_}).out.rfind("cash: 70000\n", 0), 0U);
  // The slot already holds the backup's values, so the same restore a second time has nothing to
  // do.
  EXPECT_EQ(Run({"restore", "--force", backup.id}).out,
            "Nothing to change: slot 1 already holds these values.\n");
}

// A restore over play the game saved since is refused, naming the flag that goes on anyway.
// A backup kept and noted on the command line, shown so by backups.
TEST_F(CliTest, BackupsKeepAndNote) {
  ASSERT_EQ(Run({"write", "--cash", "5", "--path", path_}).code, 0);
  const std::string id = ListBackups(BackupRoot(home_)).front().id;
  EXPECT_EQ(Run({"backups", "--keep", id}).out, "kept " + id + ": no newer backup pushes it out\n");
  EXPECT_EQ(Run({"backups", "--note", id, "before the office"}).out, "noted " + id + "\n");
  const Outcome listed = Run({"backups"});
  EXPECT_EQ(listed.out.rfind(id + " (kept)\n  note: before the office\n", 0), 0U) << listed.out;
  // The two fields appear once they are set; the listing compared in full in the test above has
  // neither.
  EXPECT_NE(Run({"backups", "--json"}).out.find(R"("kept":true,"note":"before the office"})"),
            std::string::npos);
  // An id without a text is wrong usage, exit code 2. An id that no backup has is a well-formed
  // command that fails, exit code 1.
  EXPECT_EQ(Run({"backups", "--note", id}).code, 2);
  const Outcome missing = Run({"backups", "--keep", "nonesuch"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err.rfind("There is no backup nonesuch in", 0), 0U) << missing.err;
}

// Key "1" holds the slot's header with its date, and slot_1 the save. The write's backup carries
// the June date; the July header put in afterwards stands for the game saving again. Restore
// compares the two dates and refuses until --force is given.
TEST_F(CliTest, RestoreOverLaterPlayNamesForce) {
  const auto header = [](const std::string& date) {
    return Utf16(R"({"name":"Tab\tCo","cash":70000,"fans":12,"currentWeek":1,"mods":[],"date":")" +
                 date + "\"}");
  };
  Store(path_).SetValue("1", header("2024-06-01T00:00:00.000Z"));
  ASSERT_EQ(Run({"write", "--path", path_, "--cash", "5"}).code, 0);
  Store(path_).UpdateValue("1", header("2024-07-01T00:00:00.000Z"));
  // No id is given, so restore picks the backup itself; here there is only one.
  const Outcome refused = Run({"restore"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err,
            "The game saved slot 1 on 2024-07-01T00:00:00.000Z, after this backup "
            "(2024-06-01T00:00:00.000Z); restoring it would throw that play away. Add --force to "
            "restore it anyway. Nothing was changed.\n");
  EXPECT_EQ(Run({"restore", "--force"}).code, 0);
}

TEST_F(CliTest, ExportWritesOneFileAndNeverOverwritesOne) {
  const std::string file = dir_.File("studio.gdtsave");
  const Outcome exported = Run({"export", "--path", path_, "--out", file});
  EXPECT_EQ(exported.code, 0) << exported.err;
  // The store holds nothing but the save, hence 0 snapshots.
  EXPECT_EQ(exported.out, "exported slot 1 (\"Tab\tCo\") with 0 level snapshots to " + file + "\n");
  const std::string written = test::ReadFileBytes(file);
  // The save stands in the file as JSON of its own, not as a quoted string: its quotes are not
  // escaped, and the tab keeps its escape.
  EXPECT_NE(written.find(R"("save":{"company":{"name":"Tab\tCo")"), std::string::npos) << written;

  const Outcome again = Run({"export", "--path", path_, "--out", file, "--json"});
  EXPECT_EQ(again.code, 1);
  // A refusal is plain text on the error stream, even when --json is asked for.
  EXPECT_EQ(again.err, "The file \"" + file +
                           "\" exists already: name another with --out. Nothing was changed.\n");
  EXPECT_EQ(test::ReadFileBytes(file), written);
  const Outcome json = Run({"export", "--path", path_, "--out", file + "2", "--json"});
  EXPECT_EQ(json.out, R"({"slot":"1","file":")" + EscapeJsonString(file + "2") +
                          R"(","company":"Tab\tCo","snapshots":0})" + "\n");
}

TEST_F(CliTest, ImportAndCopyPutASlotIntoAnotherAndRefuseToReplaceUnasked) {
  const std::string file = dir_.File("tab.gdtsave");
  ASSERT_EQ(Run({"export", "--path", path_, "--out", file}).code, 0);
  // The fixture's save is a company alone: the game would not load it, and import says so.
  const std::string unimported = test::ReadFileBytes(path_);
  const Outcome unloadable = Run({"import", file, "--path", path_, "--slot", "2"});
  EXPECT_EQ(unloadable.code, 1);
  EXPECT_EQ(unloadable.err, "The file \"" + file +
                                "\" holds a save for slot 1 that the game cannot load: version: "
                                "nothing is no save format the game loads: it loads 1 to 8. Add "
                                "--force to write it anyway. Nothing was changed.\n");
  EXPECT_EQ(test::ReadFileBytes(path_), unimported);
  // With --force the save that does not load is written all the same. Slot 2 was empty, so
  // --replace is not needed yet.
  const Outcome imported = Run({"import", file, "--path", path_, "--slot", "2", "--force"});
  EXPECT_EQ(imported.code, 0) << imported.err;
  const std::vector<Backup> backups = ListBackups(BackupRoot(home_));
  ASSERT_EQ(backups.size(), 1U);
  EXPECT_EQ(imported.out, "imported " + file + " (\"Tab\tCo\") into slot 2\nchanged: " + path_ +
                              "\nbackup: " + backups[0].folder +
                              "\nwhat changed:\n  slot 2: filled (it held no save)\n");
  // Both slots must read alike, which shows that the trip through the file lost none of the values
  // read prints.
  EXPECT_EQ(Run({"read", "--path", path_, "--slot", "2"}).out,
            Run({"read", "--path", path_, "--slot", "1"}).out);

  const std::string before = test::ReadFileBytes(path_);
  // The source is the default slot 1. Slot 2 is filled now, so the copy needs --replace, although
  // both slots hold the same company.
  const Outcome refused = Run({"copy", "--path", path_, "--to", "2"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(
      refused.err,
      "Slot 2 holds a save of \"Tab\tCo\": add --replace to replace it. Nothing was changed.\n");
  // In a dry run "changed" lists the files that would change, and "backup" is null because none
  // was taken.
  const Outcome dry =
      Run({"copy", "--path", path_, "--to", "2", "--replace", "--dry-run", "--json"});
  EXPECT_EQ(dry.code, 0) << dry.err;
  // The save came without a header: the copy dates a new one, so the store would change.
  EXPECT_EQ(
      dry.out,
      R"({"slot":"2","company":"Tab\tCo","replaced":"Tab\tCo","dryRun":true,"compacted":false,)"
      R"("changed":[")" +
          EscapeJsonString(path_) +
          R"("],"backup":null})"
          "\n");
  EXPECT_EQ(test::ReadFileBytes(path_), before);
  EXPECT_EQ(Run({"import", dir_.File("missing.gdtsave"), "--path", path_, "--slot", "3"}).err,
            "Cannot read \"" + dir_.File("missing.gdtsave") +
                "\": there is no such file. Nothing was changed.\n");
  // A slot copied onto itself already holds that save: nothing is written or backed up.
  EXPECT_EQ(Run({"copy", "--path", path_, "--slot", "2", "--to", "2", "--replace"}).out,
            "Nothing to change: slot 2 already holds these values.\n");
  EXPECT_EQ(test::ReadFileBytes(path_), before);
  // This is the import's backup: the refused copy, the dry run, the failed import and the copy
  // onto itself added none.
  EXPECT_EQ(ListBackups(BackupRoot(home_)).size(), 1U);
  // An export into a folder that is not there names the folder, not a temporary file.
  const std::string lost = dir_.File("no-such-folder/out.gdtsave");
  EXPECT_EQ(Run({"export", "--path", path_, "--out", lost}).err,
            "Cannot write \"" + lost + "\": the folder \"" + dir_.File("no-such-folder") +
                "\" does not exist. Nothing was changed.\n");
}

// The README's usage block is --help's, line for line: a player reads one text.
TEST_F(CliTest, TheReadmesUsageIsHelps) {
  std::ifstream readme(QUILLMARCH_README);
  // A build run away from its sources cannot open the file; the test is then skipped, not failed.
  if (!readme) GTEST_SKIP() << "README.md is not reachable from here: " << QUILLMARCH_README;
  std::vector<std::string> block;
  bool inSection = false;
  // Collects the first block indented by four spaces under the program's own heading and stops at
  // the first line after it that is not indented so. Another "## " heading switches the section
  // off, so an example elsewhere is not picked up.
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) inSection = line == "## `quillmarch-cli`";
    if (!inSection) continue;
    if (line.starts_with("    ")) {
      block.push_back(line.substr(4));
    } else if (!block.empty()) {
      break;
    }
  }
  std::vector<std::string> usage;
  std::istringstream help(Run({"--help"}).out);
  bool inUsage = false;
  // The help indents its usage by two spaces where the README uses four. Each side drops its own
  // indent, so deeper lines still match: six spaces there and four here both leave two.
  for (std::string line; std::getline(help, line);) {
    if (line == "Usage:") {
      inUsage = true;
    } else if (inUsage && line.starts_with("  ")) {
      usage.push_back(line.substr(2));
    } else if (inUsage) {
      break;
    }
  }
  // Without this, two empty lists would compare equal and the test would pass having read nothing.
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(block, usage);
}

// A header the game left behind its save is rewritten from the save by a Write, which says so;
// one that shows the save says nothing.
TEST_F(CliTest, AWriteSaysWhenItRewritesAHeaderThatLaggedItsSave) {
  // The header says cash 5 while the save from SetUp holds 70000. The write changes fans only, yet
  // the header must take up both the new fans and the save's cash.
  Store(path_).SetValue("1", Utf16(R"({"name":"Tab\tCo","cash":5,"fans":12,)"
                                   R"("date":"2024-06-01T00:00:00.000Z"})"));
  const Outcome lagged = Run({"write", "--path", path_, "--fans", "20"});
  EXPECT_EQ(lagged.code, 0) << lagged.err;
  EXPECT_NE(lagged.out.find("The load screen showed this slot as \"Tab\tCo\", cash 5, fans 12, "
                            "behind its save; it now shows \"Tab\tCo\", cash 70000, fans 20.\n"),
            std::string::npos)
      << lagged.out;
  // The first write brought the header level with the save, so the second has nothing to say about
  // it.
  const Outcome shown = Run({"write", "--path", path_, "--fans", "21"});
  EXPECT_EQ(shown.out.find("load screen"), std::string::npos) << shown.out;
}

TEST_F(CliTest, GetTreeAndSearchReadAnyValueByItsPath) {
  // A path may be written with slashes, as here, or with dots, as in the next call.
  const Outcome got = Run({"get", "/company/cash", "--path", path_});
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.out, "70000\n");
  EXPECT_EQ(Run({"get", "company.name", "--path", path_, "--json"}).out,
            R"({"path":"company.name","kind":"text","value":"Tab\tCo"})"
            "\n");

  // A path that leads nowhere puts nothing on the output stream, so a script cannot take the
  // message for a value. The message names the slot, the file and the step that failed.
  const Outcome missing = Run({"get", "company.staff[0]", "--path", path_});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "Slot 1 of " + path_ + ": company has no member \"staff\"\n");
  // Two dots in a row leave an empty step, which is refused and not skipped.
  EXPECT_EQ(Run({"get", "company..cash", "--path", path_}).code, 1);

  // Without --depth the tree goes one level down: company is listed with its count, its members
  // are not.
  EXPECT_EQ(Run({"tree", "--path", path_}).out,
            "(the save): 1 member (object)\n  company: 4 members (object)\n");
  EXPECT_EQ(Run({"tree", "company", "--depth", "1", "--path", path_}).out,
            "company: 4 members (object)\n  company.name: \"Tab\tCo\" (text)\n"
            "  company.cash: 70000 (number)\n  company.fans: 12 (number)\n"
            "  company.researchPoints: 3 (number)\n");
  // Depth 0 gives the named value alone; in JSON an object has a size in place of a value.
  EXPECT_EQ(Run({"tree", "company", "--depth=0", "--json", "--path", path_}).out,
            R"([{"path":"company","kind":"object","size":4}])"
            "\n");

  // Search ignores case and looks at names and texts alike: CASH finds a member's name, and tab in
  // the next call finds the company's name.
  EXPECT_EQ(Run({"search", "CASH", "--path", path_}).out, "company.cash: 70000 (number)\n");
  EXPECT_EQ(Run({"search", "tab", "--path", path_, "--json"}).out,
            R"([{"path":"company.name","kind":"text","value":"Tab\tCo"}])"
            "\n");

  // A member written twice: counted once, the one the game ignores marked, get the last.
  const std::string twins = dir_.File("twins.localstorage");
  // JSON.parse keeps the last of two members with the same name, so 2 is the cash the game sees.
  CreateStore(twins, {{"slot_1", Utf16(R"({"company":{"cash":1,"cash":2}})")}});
  EXPECT_EQ(Run({"tree", "company", "--path", twins}).out,
            "company: 1 member (object)\n"
            "  company.cash: 1 (number; ignored: a later member of this name counts)\n"
            "  company.cash: 2 (number)\n");
  EXPECT_EQ(Run({"search", "cash", "--json", "--path", twins}).out,
            R"([{"path":"company.cash","kind":"number","value":1,"shadowed":true},)"
            R"({"path":"company.cash","kind":"number","value":2}])"
            "\n");
  EXPECT_EQ(Run({"get", "company.cash", "--path", twins}).out, "2\n");
}

TEST_F(CliTest, SetChangesValuesByPathAsOneWriteThatRestoreUndoes) {
  // The two paths use different spellings in one command. 1e3 is reported as 1000, and since the
  // name is a text already, its new value needs no quotes around it: the ones inside are part of
  // the name.
  const Outcome set = Run({"set", "company.cash=1e3", "/company/name=New \"Co\"", "--path", path_});
  ASSERT_EQ(set.code, 0) << set.err;
  const std::vector<Backup> taken = ListBackups(BackupRoot(home_));
  // Two assignments, one backup: they are written together, so a single restore takes back both.
  ASSERT_EQ(taken.size(), 1U);
  // Texts are reported in their JSON form, so the tab and the inner quotes show as escapes here,
  // while read prints the characters themselves.
  EXPECT_EQ(set.out,
            "company.cash: 70000 -> 1000\ncompany.name: \"Tab\\tCo\" -> "
            "\"New \\\"Co\\\"\"\nchanged: " +
                path_ + "\nbackup: " + taken[0].folder + "\n");
  EXPECT_EQ(Run({"read", "--path", path_}).out.rfind("cash: 1000\nname: New \"Co\"\n", 0), 0U);
  ASSERT_EQ(Run({"restore", "--force"}).code, 0);
  EXPECT_EQ(Run({"get", "company.cash", "--path", path_}).out, "70000\n");

  // Refused, and every byte stays.
  const std::string before = test::ReadFileBytes(path_);
  const Outcome fraction = Run({"set", "company.fans=1.5", "--path", path_});
  EXPECT_EQ(fraction.code, 1);
  // Fans are a count by the rule every door keeps, as write --fans says it.
  EXPECT_EQ(fraction.err,
            "Out of range for fans: \"1.5\" is not a whole number of 0 or more. Nothing was "
            "changed.\n");
  // The first assignment would be valid alone. The second fails, so neither is written.
  EXPECT_EQ(Run({"set", "company.fans=1", "company.staff=[]", "--path", path_}).code, 1);
  EXPECT_EQ(test::ReadFileBytes(path_), before);
  EXPECT_EQ(ListBackups(BackupRoot(home_)).size(), 2U);  // the write's and the restore's

  // A change of kind does not reach past a rule: the game reads fans as a count.
  EXPECT_EQ(
      Run({"set", "company.fans=1.5", "--change-type", "--dry-run", "--json", "--path", path_}).err,
      fraction.err);
  EXPECT_EQ(Run({"set", "company.cash=\"lots\"", "--change-type", "--path", path_}).err,
            "Not a number for cash: the game reads a number there. Nothing was changed.\n");
  // Cash takes the fraction that fans refuse above. As in the other dry runs, the file is named as
  // changed, but no backup is given and the bytes stay.
  EXPECT_EQ(Run({"set", "company.cash=5.5", "--dry-run", "--json", "--path", path_}).out,
            R"({"dryRun":true,"changes":[{"path":"company.cash","change":"changed","before":70000,)"
            R"("after":5.5}],)"
            R"("unlocked":[],"changed":[")" +
                EscapeJsonString(path_) +
                R"("],"backup":null})"
                "\n");
  EXPECT_EQ(test::ReadFileBytes(path_), before);
}

TEST_F(CliTest, CheckNamesWhatTheGameWouldNotLoadAndSetBringsNoNewError) {
  // The fixture's save is a company of four values only: no format, none of the lists.
  const Outcome checked = Run({"check", "--path", path_});
  EXPECT_EQ(checked.code, 1);
  // Only the start is compared, because further findings follow for the other missing lists.
  EXPECT_EQ(checked.out.rfind(
                "error: version: nothing is no save format the game loads: it loads 1 to 8\n"
                "error: company.notifications: missing: the game reads it as an array\n",
                0),
            0U);
  // The findings go to the output stream and the verdict to the error stream, and the exit code of
  // 1 lets a script tell without reading either.
  EXPECT_EQ(checked.err, "The game would not load slot 1 of " + path_ + ".\n");
  EXPECT_EQ(
      Run({"check", "--json", "--path", path_}).out.rfind(R"({"loads":false,"findings":[)", 0), 0U);

  // Errors the save had before are not the edit's; one it brings is refused unless --force.
  EXPECT_EQ(Run({"set", "company.cash=5", "--path", path_}).code, 0);
  const std::string whole = dir_.File("whole.localstorage");
  // A save that check passes, so an error found after an edit can only be the edit's.
  CreateStore(whole, {{"slot_1", Utf16(R"({"version":8,"company":{"cash":1,"currentLevel":1,)"
                                       R"("notifications":[],"activeNotifications":[],)"
                                       R"("licencedPlatforms":[],"availablePlatforms":[],)"
                                       R"("staff":[],"topics":[],"availableResearch":[],)"
                                       R"("researchCompleted":[],"engines":[],"engineParts":[],)"
                                       R"("features":[]}})")}});
  EXPECT_EQ(Run({"check", "--path", whole}).out, "The game would load slot 1.\n");
  const std::string before = test::ReadFileBytes(whole);
  // --change-type permits an object where a list was; the load check then refuses it as a second
  // barrier of its own.
  const Outcome refused = Run({"set", "company.topics={}", "--change-type", "--path", whole});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err,
            "The game would not load the save after this change: company.topics: is an object: the "
            "game reads it as an array. Add "
            "--force to write it anyway. Nothing was changed.\n");
  EXPECT_EQ(test::ReadFileBytes(whole), before);
  // A value's rule holds whatever the player asks; the load check gives way to --force.
  EXPECT_EQ(Run({"set", "version=9", "--force", "--path", whole}).err,
            "Out of range for save format: \"9\" is no save format the game loads: it loads 1 "
            "to 8. Nothing was changed.\n");
  // --force passes the load check, and the check that follows confirms that the save really is
  // broken by it.
  EXPECT_EQ(Run({"set", "company.topics={}", "--change-type", "--force", "--path", whole}).code, 0);
  EXPECT_EQ(Run({"check", "--path", whole}).code, 1);
}

TEST_F(CliTest, UnlockDoesAsTheGameDoesAndNamesAnUnknownId) {
  const std::string store = dir_.File("unlock.localstorage");
  // Set up so that each unlock has work to do: AI waits in the available research, TES is on offer
  // without a licence, and no topic is known.
  CreateStore(store, {{"slot_1", Utf16(R"({"version":8,"company":{"cash":1,"currentLevel":1,)"
                                       R"("currentWeek":60,"notifications":[],)"
                                       R"("activeNotifications":[],"licencedPlatforms":[],)"
                                       R"("availablePlatforms":[{"id":"TES"}],"staff":[],)"
                                       R"("topics":[],"availableResearch":["AI"],)"
                                       R"("researchCompleted":[],"engines":[],"engineParts":[],)"
                                       R"("features":[]}})")}});
  // An option may repeat, as --topic does, and both ways of giving a value are mixed. The report
  // lists research, then licences, then topics.
  const Outcome unlocked = Run({"unlock", "--research", "AI", "--platform=TES", "--topic",
                                "Zombies", "--topic", "Law", "--path", store});
  ASSERT_EQ(unlocked.code, 0) << unlocked.err;
  EXPECT_EQ(unlocked.out.rfind("research done: AI\nlicence: TES\ntopic: Zombies\ntopic: Law\n"
                               "changed: ",
                               0),
            0U);
  // The research must end up in the completed list, not merely be reported.
  EXPECT_EQ(Run({"get", "company.researchCompleted", "--path", store}).out, "[\"AI\"]\n");
  EXPECT_EQ(Run({"check", "--path", store}).code, 0);

  const std::string before = test::ReadFileBytes(store);
  // Zombies is unlocked already and Elves is unknown: one unknown id refuses the whole command.
  const Outcome unknown =
      Run({"unlock", "--topic", "Zombies", "--topic", "Elves", "--path", store});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_EQ(unknown.err, "\"Elves\" is no topic the game knows. Nothing was changed.\n");
  // An id unlocked before is no error; the command succeeds and leaves the bytes alone.
  EXPECT_EQ(Run({"unlock", "--topic", "Law", "--path", store}).out,
            "Nothing to change: slot 1 already holds these values.\n");
  EXPECT_EQ(test::ReadFileBytes(store), before);
}

TEST_F(CliTest, WriteHypeNeedsAGameInDevelopment) {
  const std::string before = test::ReadFileBytes(path_);
  // The cash alone would be a valid write. It is held back together with the hype, since the
  // fixture has no game in development.
  const Outcome hype = Run({"write", "--hype", "300", "--cash", "5", "--path", path_});
  EXPECT_EQ(hype.code, 1);
  EXPECT_EQ(hype.err.rfind("There is no game in development in this save", 0), 0U);
  EXPECT_EQ(test::ReadFileBytes(path_), before);
}

TEST_F(CliTest, DiffAgainstABackupAFileAndAnotherSlot) {
  // Nothing has been written yet, so there is no backup to compare with, and the command fails
  // instead of reporting no difference.
  const Outcome none = Run({"diff", "--against-backup", "--path", path_});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err.rfind("There is no backup of slot 1 of " + path_, 0), 0U);

  const std::string file = dir_.File("before.gdtsave");
  // Exported before the edits, so the file keeps cash 70000 and fans 12 for the comparison further
  // down.
  ASSERT_EQ(Run({"export", "--out", file, "--path", path_}).code, 0);
  // Each set backs up the state before it. The first backup holds cash 70000 and fans 12, the
  // second cash 5 and fans 13, and the slot ends with 5 and 14.
  ASSERT_EQ(Run({"set", "company.cash=5", "company.fans=13", "--path", path_}).code, 0);
  ASSERT_EQ(Run({"set", "company.fans=14", "--path", path_}).code, 0);
  const std::vector<Backup> backups = ListBackups(BackupRoot(home_));
  ASSERT_EQ(backups.size(), 2U);
  // Without an id the newest backup is used: its fans are 13, and its cash is already 5, so only
  // fans differ.
  EXPECT_EQ(Run({"diff", "--against-backup", "--path", path_}).out, "company.fans: 13 -> 14\n");
  // backups[1] is the older one, from before both edits, so the two changes show as one step each:
  // 70000 to 5 and 12 to 14.
  EXPECT_EQ(Run({"diff", "--against-backup", backups[1].id, "--path", path_}).out,
            "company.cash: 70000 -> 5\ncompany.fans: 12 -> 14\n");
  EXPECT_EQ(Run({"diff", "--against-file", file, "--json", "--path", path_}).out,
            R"({"against":")" + EscapeJsonString(file) +
                R"(","changes":[{"path":"company.cash","change":"changed","before":70000,)"
                R"("after":5},{"path":"company.fans","change":"changed","before":12,"after":14}]})"
                "\n");
  // Comparing a slot with itself is allowed and finds nothing.
  EXPECT_EQ(Run({"diff", "--against-slot", "1", "--path", path_}).out,
            "No difference: slot 1 holds the values of slot 1.\n");
  EXPECT_EQ(Run({"diff", "--against-backup", "nothing", "--path", path_}).code, 1);
}

TEST_F(CliTest, FailureGoesToStderrWithTheFullStopRule) {
  const std::string before = test::ReadFileBytes(path_);
  // The text starts with a digit, but the whole of it must be a number: the 1 is not taken with
  // the x dropped.
  const Outcome bad = Run({"write", "--path", path_, "--research-points", "1x"});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, "Not a number for research points: \"1x\". Nothing was changed.\n");
  EXPECT_EQ(test::ReadFileBytes(path_), before);

  const std::string missing = dir_.File("missing");
  // A failed reading ends with its own full stop and leaves out the sentence about nothing being
  // changed.
  const Outcome failed = Run({"read", "--path", missing});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "The store file \"" + missing + "\" does not exist.\n");
}

TEST_F(CliTest, SlotWithoutASaveFailsAndChangesNothing) {
  const std::string before = test::ReadFileBytes(path_);
  // A change says what it left; a reading changes nothing by its nature.
  for (const auto& [args, said] :
       {std::pair{std::vector<std::string>{"read", "--path", path_, "--slot", "2"}, ""},
        std::pair{std::vector<std::string>{"write", "--path", path_, "--slot", "2", "--cash", "1"},
                  " Nothing was changed."}}) {
    // Both commands give the same sentence; the second half of the pair is what a change adds
    // after it.
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, std::string("Slot 2 holds no save.") + said + "\n");
  }
  EXPECT_EQ(test::ReadFileBytes(path_), before);
}

// A save JSON.parse refuses, or one without a company, is refused by every door with the same
// sentence, before anything is read or changed; check names the fault, slots marks the slot.
struct DamagedCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // The slot's text as UTF-8; the test turns it into the store's UTF-16.
  const char* save;
  // The slots listing must show the same words after "; damaged: ".
  const char* damage;  // after "Slot 1's save is damaged: "
  // Either kCorrupt or kCannotLoad, put straight after the damage to complete the sentence.
  const char* ending;
  // Looked for anywhere in check's output, which may hold other findings too.
  const char* checkSays;
};

// For text that does not parse as JSON.
constexpr const char* kCorrupt =
    "; the game will say the slot is corrupt. quillmarch-cli check names every fault.";
// For text that parses but has no object as its company.
constexpr const char* kCannotLoad =
    "; the game cannot load it. quillmarch-cli check names every fault.";

// Joins CliTest's store, home and Run with a parameter, so the body below runs once for each
// DamagedCase.
class DamagedSaveTest : public CliTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSaveTest, EveryDoorRefusesItAndChangesNothing) {
  const DamagedCase& c = GetParam();
  const std::string store = dir_.File("damaged.localstorage");
  // Slot 2 is sound: diff compares against it, and the copy at the end takes its save.
  CreateStore(store, {{"slot_1", Utf16(c.save)},
                      {"slot_2", Utf16(R"({"company":{"name":"Two","cash":2}})")}});
  const std::string before = test::ReadFileBytes(store);
  const std::string sentence = std::string("Slot 1's save is damaged: ") + c.damage + c.ending;
  // Readings and changes together. Several carry --force, which must not get a damaged save
  // through.
  const std::vector<std::vector<std::string>> doors{{"read"},
                                                    {"read", "--staff"},
                                                    {"write", "--cash", "5"},
                                                    {"write", "--cash", "5", "--force"},
                                                    {"set", "company.cash=5", "--force"},
                                                    {"unlock", "--all-topics", "--force"},
                                                    {"copy", "--to", "3"},
                                                    {"export", "--out", dir_.File("out.gdtsave")},
                                                    {"get", "company.cash"},
                                                    {"tree"},
                                                    {"search", "cash"},
                                                    {"diff", "--against-slot", "2"}};
  // Taken by value, since each command gets the store's path added before it runs.
  for (std::vector<std::string> door : doors) {
    const std::string name = door[0];
    door.insert(door.end(), {"--path", store});
    const Outcome outcome = Run(door);
    EXPECT_EQ(outcome.code, 1) << name;
    EXPECT_EQ(outcome.out, "") << name;
    // Only the start is compared: a change adds that nothing was changed, a reading does not.
    EXPECT_TRUE(outcome.err.starts_with(sentence)) << name << ": " << outcome.err;
  }
  EXPECT_EQ(test::ReadFileBytes(store), before);
  // The export must fail before it creates its file.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.gdtsave")));
  EXPECT_TRUE(ListBackups(BackupRoot(home_)).empty());

  const Outcome checked = Run({"check", "--path", store});
  EXPECT_EQ(checked.code, 1);
  EXPECT_NE(checked.out.find(c.checkSays), std::string::npos) << checked.out;
  const Outcome slots = Run({"slots", "--path", store});
  EXPECT_NE(slots.out.find(std::string("; damaged: ") + c.damage), std::string::npos) << slots.out;
  // The slot can still be mended: another company copied over it with --replace.
  EXPECT_EQ(Run({"copy", "--slot", "2", "--to", "1", "--replace", "--path", store}).code, 0);
  EXPECT_EQ(Run({"read", "--path", store}).out, "cash: 2\nname: Two\n");
}

// Columns count from 1 and tell where reading stopped. NaN begins at column 31. The trailing comma
// is at 38, but the fault shows at the bracket after it, 39. The cut text has 24 characters, so it
// ends at 25. The last two cases parse, and so have no position.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSaveTest,
    testing::Values(
        DamagedCase{"NaN", R"({"company":{"name":"N","cash":NaN}})",
                    "the word \"NaN\", which is no JSON value at line 1, column 31 (company.cash)",
                    kCorrupt,
                    "error: company.cash: the word \"NaN\", which is no JSON value at line 1, "
                    "column 31; the game says the slot is corrupt\n"},
        DamagedCase{"TrailingComma", R"({"company":{"cash":1,"gameLog":[{},{},]}})",
                    "a trailing comma at line 1, column 39 (company.gameLog)", kCorrupt,
                    "error: company.gameLog: a trailing comma"},
        DamagedCase{"CutShort", R"({"company":{"cash":1,"na)",
                    "the text ends too early (cut short) at line 1, column 25 (company)", kCorrupt,
                    "error: company: the text ends too early"},
        DamagedCase{"NoCompany", R"({"version":8,"cash":1})", "it has no company", kCannotLoad,
                    "error: company: the save holds no company\n"},
        DamagedCase{"CompanyNull", R"({"company":null})", "its company is no object", kCannotLoad,
                    "error: company: the save holds no company\n"}),
    [](const testing::TestParamInfo<DamagedCase>& param) { return std::string(param.param.name); });

// A save of a newer game is read and shown with one note, and no change touches it, --force
// included; check says what it is instead of calling it damaged.
TEST_F(CliTest, ANewerGamesSaveIsShownAndNeverChanged) {
  const std::string store = dir_.File("newer.localstorage");
  // Format 9 is one above the highest known. The unknown topic Elves must bring no finding, since
  // a newer game may know it.
  CreateStore(store, {{"slot_1", Utf16(R"({"version":9,"company":{"name":"N","cash":1,)"
                                       R"("topics":[{"id":"Elves"}]}})")},
                      {"slot_2", Utf16(R"({"company":{"name":"Two","cash":2}})")}});
  const std::string before = test::ReadFileBytes(store);
  const std::string note =
      "Slot 1's save was written by a newer version of the game: save format 9; this editor "
      "knows formats 1 to 8, so it changes nothing in it.";
  // The values go to the output stream as for any save and the note to the error stream, so a
  // script still gets plain values.
  const Outcome read = Run({"read", "--path", store});
  EXPECT_EQ(read.code, 0);
  EXPECT_EQ(read.out, "cash: 1\nname: N\n");
  EXPECT_EQ(read.err, note + "\n");
  EXPECT_NE(Run({"read", "--json", "--path", store}).out.find(R"("newerFormat":9})"),
            std::string::npos);
  const Outcome checked = Run({"check", "--path", store});
  // Check passes the save and prints the note as its only output, without a verdict on its
  // contents.
  EXPECT_EQ(checked.code, 0) << checked.err;
  EXPECT_EQ(checked.out, note + "\n");

  const std::string exported = dir_.File("newer.gdtsave");
  // An export changes nothing in the store, so it is allowed. Its file then brings a format 9 save
  // to the import below.
  ASSERT_EQ(Run({"export", "--path", store, "--out", exported}).code, 0);
  for (std::vector<std::string> door : std::vector<std::vector<std::string>>{
           {"write", "--cash", "5", "--force"},
           {"set", "company.cash=5", "--force"},
           {"unlock", "--all-topics", "--force"},
           {"write", "--staff", "0", "--level", "2", "--force"},
           {"copy", "--to", "3", "--force"},
           {"import", exported, "--slot", "2", "--replace", "--force"}}) {
    const std::string name = door[0];
    door.insert(door.end(), {"--path", store});
    const Outcome refused = Run(door);
    EXPECT_EQ(refused.code, 1) << name;
    // Compared from "written by" on, so one check serves all six commands however each begins its
    // sentence.
    EXPECT_NE(refused.err.find("written by a newer version of the game: save format 9; this "
                               "editor knows formats 1 to 8, so it changes nothing in it. " +
                               std::string(kNothingChanged)),
              std::string::npos)
        << name << ": " << refused.err;
  }
  EXPECT_EQ(test::ReadFileBytes(store), before);
  EXPECT_TRUE(ListBackups(BackupRoot(home_)).empty());
}

// The mods a save was made with are named by read and check, and the ids the game does not
// know are set apart as likely a missing mod's.
TEST_F(CliTest, ReadAndCheckNameTheModsASaveWasMadeWith) {
  const std::string store = dir_.File("modded.localstorage");
  CreateStore(store,
              {{"slot_1", Utf16(test::Loadable(
                              R"({"company":{"name":"M","cash":1,"mods":[{"id":"gdt-modAPI"},)"
                              R"({"id":"elves"}],"topics":[{"id":"Elves"}]}})"))}});
  // As with a newer format, the note stays off the output stream, and the exit code is 0.
  const Outcome read = Run({"read", "--path", store});
  EXPECT_EQ(read.code, 0);
  EXPECT_EQ(read.err, "Slot 1's save was made with the mods gdt-modAPI and elves.\n");
  EXPECT_NE(Run({"read", "--json", "--path", store}).out.find(R"("mods":["gdt-modAPI","elves"]})"),
            std::string::npos);
  const Outcome checked = Run({"check", "--path", store});
  // An id the game does not know is only a warning in a save that names mods, so the check still
  // passes.
  EXPECT_EQ(checked.code, 0) << checked.out;
  EXPECT_NE(checked.out.find("Ids the game does not know, likely from a mod that is not installed "
                             "(the save was made with the mods gdt-modAPI and elves"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("\n  warning: company.topics[0]: \"Elves\" is no topic"),
            std::string::npos)
      << checked.out;
  const Outcome json = Run({"check", "--json", "--path", store});
  EXPECT_NE(json.out.find(R"("likelyFromAMod":true)"), std::string::npos) << json.out;
}

// rescue lists the slot's copies with their verdicts, takes one that loads (a backup among
// them), says what --mend would do where none loads, and restore undoes it.
TEST_F(CliTest, RescueTakesACopyThatLoadsAndSaysWhatMendWouldDo) {
  // The order matters: the write with cash 2 backs up the sound save with cash 1. Only then is the
  // slot overwritten with a save that does not load, which leaves the backup as the copy to rescue
  // from.
  const std::string store = dir_.File("rescue.localstorage");
  const std::string save = test::Loadable(R"({"company":{"uid":"u","name":"R","cash":1}})");
  CreateStore(store, {{"slot_1", Utf16(save)}});
  ASSERT_EQ(Run({"write", "--cash", "2", "--path", store}).code, 0);
  const std::string backup = ListBackups(BackupRoot(home_)).front().id;
  // An unknown topic like the one in the mods test, but this save names no mods, and here the
  // check fails, as the last line shows.
  Store(store).SetValue(
      "slot_1", Utf16(test::Replaced(save, R"("topics":[])", R"("topics":[{"id":"Elves"}])")));
  // Names the store's own copy as the source; it does not load, so there is nothing to take from
  // it.
  const Outcome none = Run({"rescue", "--path", store, "--from", "store"});
  EXPECT_EQ(none.code, 1);
  // Without --from the newest copy that loads is proposed, here the backup. The dry run also says
  // what --mend would remove, so the player can weigh the two.
  const Outcome listed = Run({"rescue", "--path", store, "--dry-run"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out.rfind("Copies of slot 1, the newest first:\n  store", 0), 0U) << listed.out;
  EXPECT_NE(listed.out.find("  backup:" + backup + "  \"R\", loads\n"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("Rescue from backup:" + backup +
                            ": the newest copy the game loads.\n"
                            "--mend would: company.topics[0]: removed ("),
            std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("would change: " + store), std::string::npos) << listed.out;
  const Outcome json = Run({"rescue", "--path", store, "--json", "--dry-run"});
  EXPECT_NE(json.out.find(R"("chosen":"backup:)" + backup + "\""), std::string::npos) << json.out;

  // Now the mend is carried out: the unknown topic is taken out, and the save then passes the
  // check.
  const Outcome mended = Run({"rescue", "--path", store, "--mend"});
  EXPECT_EQ(mended.code, 0) << mended.err;
  EXPECT_NE(mended.out.find("mend: company.topics[0]: removed"), std::string::npos) << mended.out;
  EXPECT_EQ(Run({"check", "--path", store}).out, "The game would load slot 1.\n");
  // The last "Slot 1" is the closing sentence, as the list of copies above it names the slot too.
  // The command can run twice here because it changes nothing in a slot that loads.
  EXPECT_EQ(Run({"rescue", "--path", store})
                .out.substr(Run({"rescue", "--path", store}).out.rfind("Slot 1")),
            "Slot 1 loads as it is: nothing to rescue.\n");
  // The restore takes back the mend, so the check must fail again as it did before.
  EXPECT_EQ(Run({"restore"}).code, 0);
  EXPECT_EQ(Run({"check", "--path", store}).code, 1);
}

// A change that meets an achievement says so and goes on; --keep-achievements refuses it.
TEST_F(CliTest, AChangeThatMeetsAnAchievementSaysSo) {
  const std::string store = dir_.File("achieve.localstorage");
  // The staff member has no experience, so the achievement for level 10 is not met before the
  // edit.
  CreateStore(
      store, {{"slot_1", Utf16(test::Loadable(R"({"company":{"name":"A","cash":1,"staff":[{"id":0,)"
                                              R"("experience":0,"qualityF":0.2}]}})"))}});
  const std::string before = test::ReadFileBytes(store);
  const std::string sentence =
      "This change meets Legend (a staff member at level 10): the game unlocks it on Steam as "
      "soon as its clock runs.";
  // The option turns the note into a refusal: the same sentence with "Nothing was changed." added,
  // exit code 1 instead of 0.
  const Outcome kept =
      Run({"write", "--staff", "0", "--level", "10", "--keep-achievements", "--path", store});
  EXPECT_EQ(kept.code, 1);
  EXPECT_EQ(kept.err, sentence + " " + std::string(kNothingChanged) + "\n");
  EXPECT_EQ(test::ReadFileBytes(store), before);
  const Outcome written = Run({"write", "--staff", "0", "--level", "10", "--path", store});
  EXPECT_EQ(written.code, 0) << written.err;
  // Without the option the write goes on and the sentence is only a note on the error stream.
  EXPECT_EQ(written.err, sentence + "\n");
  // Met already: said no more.
  EXPECT_EQ(Run({"set", "company.cash=2", "--keep-achievements", "--path", store}).code, 0);
  // A save put into a slot is judged against the slot's save before: an empty slot met none.
  const std::string moved = test::ReadFileBytes(store);
  const Outcome copied = Run({"copy", "--to", "2", "--keep-achievements", "--path", store});
  EXPECT_EQ(copied.code, 1);
  EXPECT_EQ(copied.err.rfind("This change meets Legend", 0), 0U) << copied.err;
  EXPECT_EQ(test::ReadFileBytes(store), moved);
  // The same copy goes through without the option and still gives its note.
  EXPECT_EQ(Run({"copy", "--to", "2", "--path", store}).err, sentence + "\n");
}

// A name holding '=' is set through its quoted form; the '=' after a plain path still splits
// the assignment there, and never reaches into another member.
TEST_F(CliTest, SetTakesANameHoldingEqualsQuoted) {
  const std::string store = dir_.File("equals.localstorage");
  // Both "a=b" and "a" exist, so a split at the first '=' would aim at the wrong one.
  CreateStore(store, {{"slot_1", Utf16(R"({"company":{"cash":1,"flags":{"a=b":1,"a":"x"}}})")}});
  const Outcome set = Run({"set", R"(company.flags["a=b"]=2)", "--path", store});
  EXPECT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out.rfind(R"(company.flags["a=b"]: 1 -> 2)", 0), 0U) << set.out;
  EXPECT_EQ(Run({"get", R"(company.flags["a=b"])", "--path", store}).out, "2\n");
  // Still the text it was, so the assignment went to "a=b" alone.
  EXPECT_EQ(Run({"get", "company.flags.a", "--path", store}).out, "\"x\"\n");
  EXPECT_NE(Run({"search", "a=b", "--path", store}).out.find(R"(company.flags["a=b"]: 2)"),
            std::string::npos);
}

// A header takes no character its save does not hold: a name holding a lone surrogate, as an
// escape, reaches the header as that escape, not as U+FFFD.
TEST_F(CliTest, AHeaderTakesTheNameAsTheSaveWritesIt) {
  const std::string store = dir_.File("surrogate.localstorage");
  const std::string header = R"({"name":"Old","cash":1,"fans":0,"date":"d"})";
  // The header is stored twice: in its own row, and inside general as a JSON string, where its
  // quotes are escaped once more. A change of name has to reach both.
  CreateStore(store,
              {{"slot_1", Utf16(R"({"company":{"name":"Old","cash":1,"fans":0}})")},
               {"1", Utf16(header)},
               {"general", Utf16(R"({"version":1,"1":")" + EscapeJsonString(header) + "\"}")}});
  // The value is quoted, so it is read as a JSON string and its escape stands for one character,
  // half of a surrogate pair.
  ASSERT_EQ(Run({"set", R"(company.name="\ud800x")", "--path", store}).code, 0);
  // The rows are turned into UTF-8 by key, so that their text can be searched as written.
  std::map<std::string, std::string> rows;
  for (const StoreRow& row : ReadAllRows(store))
    rows[row.key] = ConvertText(*row.value, "UTF-16LE", "UTF-8");
  EXPECT_NE(rows["slot_1"].find(R"("name":"\ud800x")"), std::string::npos) << rows["slot_1"];
  // Only the name differs from the header above; cash, fans and even the odd date stay.
  EXPECT_EQ(rows["1"], R"({"name":"\ud800x","cash":1,"fans":0,"date":"d"})");
  // The header is a string within JSON here, so the backslash of its escape is doubled.
  EXPECT_NE(rows["general"].find(R"(\"name\":\"\\ud800x\")"), std::string::npos) << rows["general"];
}

// write and set refuse what a value's rule refuses, in the same words, and change nothing.
TEST_F(CliTest, WriteAndSetRefuseByTheSameRules) {
  const std::string store = dir_.File("rules.localstorage");
  CreateStore(store, {{"slot_1", Utf16(std::string(test::kRuleCaseSave))}});
  const std::string before = test::ReadFileBytes(store);
  // The cases come from a shared table. A case without an option has no counterpart in write and
  // is tried through set alone.
  for (const test::RuleCase& c : test::kRuleCases) {
    const std::string refusal = std::string(c.refusal) + ". Nothing was changed.\n";
    if (!c.option.empty()) {
      const Outcome written =
          Run({"write", std::string(c.option), std::string(c.value), "--path", store});
      EXPECT_EQ(written.code, 1) << c.option;
      EXPECT_EQ(written.err, refusal) << c.option;
    }
    // A dry run must refuse just as a real one does, and --force does not lift a value's rule.
    for (const char* force : {"--dry-run", "--force"}) {
      const Outcome set =
          Run({"set", std::string(c.path) + "=" + std::string(c.value), force, "--path", store});
      EXPECT_EQ(set.code, 1) << c.path;
      EXPECT_EQ(set.err, refusal) << c.path << " " << force;
    }
  }
  // Checked once after all the cases, so a single one that wrote anything shows here.
  EXPECT_EQ(test::ReadFileBytes(store), before);
  EXPECT_TRUE(ListBackups(BackupRoot(home_)).empty());
}

TEST_F(CliTest, SlotsFourAndFive) {
  // In slot 5 fans hold a text where a number belongs. The write of cash beside it must go through
  // and leave that text as it is.
  CreateStore(dir_.File("more.localstorage"),
              {{"slot_4", Utf16(R"({"company":{"cash":4}})")},
               {"slot_5", Utf16(R"({"company":{"cash":5,"fans":"many"}})")}});
  const std::string more = dir_.File("more.localstorage");
  EXPECT_EQ(Run({"read", "--path", more, "--slot", "4"}).out, "cash: 4\n");
  EXPECT_EQ(
      Run({"write", "--path", more, "--slot=5", "--cash", "50"}).out.rfind("cash: 5 -> 50\n", 0),
      0U);
  // A value that is no plain number is given as the text the window shows.
  EXPECT_EQ(Run({"read", "--path", more, "--slot", "5", "--json"}).out,
            R"({"cash":50,"fans":"\"many\"","readFrom":")" + EscapeJsonString(more) + "\"}\n");
}

TEST(CliGameStore, JsonGivesTheSavesOwnNumberText) {
  TempDir dir;
  // Also declares path, used below, and skips the test where the shared store is absent.
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir, path);
  const Outcome json = RunWith({"read", "--path", *path, "--json"});
  EXPECT_EQ(json.code, 0);
  // The long researchF would become 0.75 if it were printed with fewer digits, so this shows that
  // the save's own number text is passed on.
  EXPECT_EQ(json.out,
            R"({"cash":110267383.736875,"name":"Farto Games","fans":368794,"researchPoints":77,)"
            R"("speedF":0.63,"researchF":0.7500000000000001,"readFrom":")" +
                EscapeJsonString(*path) + "\"}\n");
}

// The Offline source finds the game's store in a home folder, wherever the install keeps it.
TEST(CliOffline, ReadsTheStoreTheFinderFinds) {
  // Two folders of a Linux install, then the Windows drive that Steam keeps for a game run through
  // its compatibility layer, where the store lies under AppData.
  for (const std::string place :
       {".config/Game Dev Tycoon - Steam", ".config/Game Dev Tycoon",
        ".local/share/Steam/steamapps/compatdata/239820/pfx/drive_c/users/steamuser/AppData/"
        "Local/Game Dev Tycoon - Steam"}) {
    TempDir dir;
    const std::filesystem::path store =
        dir.path() / "home" / place / "Local Storage" / "file__0.localstorage";
    test::PlantStore(store);
    const Environment home = test::HomeAt(dir.path() / "home");
    // No path is given, so the store must come from the finder, through the environment alone.
    const Outcome read = RunWith({"read"}, home);
    EXPECT_EQ(read.code, 0) << place << ": " << read.err;
    EXPECT_NE(read.out.find("cash: 110267383.736875\n"), std::string::npos) << place;
    const Outcome where = RunWith({"where"}, home);
    EXPECT_EQ(where.code, 0);
    // Separators are made alike on both sides, so the comparison holds on Windows too.
    const std::string shown = test::Slashed(where.out);
    EXPECT_NE(shown.find("  found    " + test::Slashed(store.string()) + "\n"), std::string::npos)
        << where.out;
    EXPECT_NE(shown.find("Store used: " + test::Slashed(store.string()) + "\n"), std::string::npos);
  }
}

TEST(CliOffline, NoStoreFailsAndWhereSaysSo) {
  TempDir dir;
  const Environment home = test::HomeAt(dir.path() / "home");
  // As the finder joins a Linux home's folders.
  const std::string config = (dir.path() / "home").string() + "/.config";
  // A reading without a store fails, and it lists each place looked in, so the player can see
  // where one was expected.
  const Outcome read = RunWith({"read"}, home);
  EXPECT_EQ(read.code, 1);
  EXPECT_EQ(read.err,
            "No Game Dev Tycoon save store found. Looked in:\n  " + config +
                "/Game Dev Tycoon - Steam/Local Storage/file__0.localstorage\n  " + config +
                "/Game Dev Tycoon/Local Storage/file__0.localstorage\nName the store file "
                "with --path.\n");
  const Outcome where = RunWith({"where", "--json"}, home);
  // The same search is a success for where: its job is to tell what was looked for, so both places
  // come back with "exists" false and the store as null.
  EXPECT_EQ(where.code, 0);
  EXPECT_EQ(where.out,
            "{\"places\":[{\"path\":\"" + EscapeJsonString(config) +
                "/Game Dev Tycoon - Steam/Local Storage/file__0.localstorage\",\"exists\":"
                "false},{\"path\":\"" +
                EscapeJsonString(config) +
                "/Game Dev Tycoon/Local Storage/file__0.localstorage\",\"exists\":false}],"
                "\"store\":null,\"cloudFolder\":null}\n");
}

TEST(CliUsage, WrongUsageExitsWith2) {
  // Covers a missing or unknown command, a slot out of range, an option without its value, twice
  // or with a command that does not take it, options that exclude each other, a flag given a
  // value, and missing or surplus words.
  const std::vector<std::vector<std::string>> wrong{
      {},
      {"erase"},
      {"read", "--slot", "6"},
      {"read", "--slot"},
      {"read", "--online", "--path", "x"},
      {"read", "--cash", "1"},
      {"write", "--json"},
      {"read", "--json=yes"},
      {"write", "--cash", "1", "--cash", "2"},
      {"read", "extra"},
      {"where", "--slot", "1"},
      {"read", "--dry-run"},
      {"restore", "--json"},
      {"backups", "--force"},
      {"restore", "a", "b"},
      {"import", "--slot", "2"},
      {"import", "f.gdtsave"},
      {"copy", "--slot", "1"},
      {"copy", "--to", "auto"},
      {"import", "f.gdtsave", "--slot", "auto"},
      {"copy", "--to", "2", "--to-offline", "--to-path", "x"},
      {"export", "--replace"},
      {"get"},
      {"search"},
      {"tree", "--depth", "-1"},
      {"get", "company", "--depth", "2"},
      {"set"},
      {"set", "company.cash"},
      {"set", "company.cash=1", "--depth", "1"},
      {"check", "version"},
      {"unlock"},
      {"unlock", "--all-topics", "--all-topics"},
      {"diff"},
      {"diff", "--against-slot", "2", "x"},
      {"diff", "--against-slot", "9"},
  };
  // Run without a home: a reading that got as far as looking for a store would end with 1, so the
  // 2 shows that the arguments are judged first.
  for (const auto& args : wrong) {
    const Outcome outcome = RunWith(args);
    EXPECT_EQ(outcome.code, 2) << testing::PrintToString(args);
    // The usage goes to the error stream here, while --help prints it to the output stream.
    EXPECT_NE(outcome.err.find("Usage:"), std::string::npos);
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(CliUsage, HelpAndVersion) {
  EXPECT_EQ(RunWith({"--help"}).code, 0);
  // --help wins over the command beside it: no store is read, though none is named either.
  EXPECT_NE(RunWith({"read", "--help"}).out.find("Usage:"), std::string::npos);
  // Only the start is compared, so a new version number does not break the test.
  EXPECT_EQ(RunWith({"--version"}).out.rfind("quillmarch-cli ", 0), 0U);
}

}  // namespace
}  // namespace quillmarch
