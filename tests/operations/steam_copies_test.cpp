// Writes on trees laid out as the Steam build keeps its files: the store under the Steam
// build's folder name, and a Steam Cloud folder holding the same texts as UTF-8 files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "SteamTree.h"
#include "TestSupport.h"
#include "cli/Cli.h"
#include "common/Failure.h"
#include "encoding/ConvertText.h"
#include "locate/Sources.h"
#include "locate/StoreFinder.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/Slots.h"
#include "operations/WriteSlot.h"
#include "save/Json.h"
#include "save/Staff.h"
#include "store/Store.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;
using test::CashAndName;
using test::FailureOf;
using test::General;
using test::Header;
using test::kDate;
using test::kSave;
using test::ReadFileBytes;
using test::Replaced;
using test::SteamTree;
using test::TempDir;
using test::Utf16;

// One Write has to reach five texts: the save in the store and in the cloud, the store's header
// row, and the header nested in both `general` copies. The quotes in the new name test the
// escaping at each depth, since a header inside `general` is escaped a second time.
TEST(SteamCopies, WriteReachesEveryCopyAndHeaderAndNothingElse) {
  const auto tree = SteamTree::Usual();
  const std::map<std::string, std::string> before = tree->Files();
  const std::map<std::string, std::string> entriesBefore = tree->Entries();
  const WriteResult written =
      WriteSlot(tree->Location(), Slot::k1, CashAndName("4242", "X \"Y\""), tree->Backups());

  // The expected texts are the old ones with two values swapped, so a Write that reordered members
  // or reformatted numbers elsewhere in the save would fail here.
  const std::string newSave = Replaced(Replaced(kSave, R"("cash":70000)", R"("cash":4242)"),
                                       R"("name":"Studio")", R"("name":"X \"Y\"")");
  const std::string newHeader =
      Replaced(Replaced(Header(kDate), R"("cash":70000)", R"("cash":4242)"), R"("name":"Studio")",
               R"("name":"X \"Y\"")");
  EXPECT_EQ(tree->StoreValue("slot_1"), newSave);
  EXPECT_EQ(tree->Cloud("slot_1"), newSave);
  EXPECT_EQ(tree->StoreValue("1"), newHeader);
  // Each `general` keeps its own version, 320 in the store and 321 in the cloud. A Write that
  // raised or levelled them could change which copy counts as the newer.
  EXPECT_EQ(tree->StoreValue("general"), General(newHeader, 320));
  EXPECT_EQ(tree->Cloud("general"), General(newHeader, 321));
  EXPECT_EQ(tree->StoreValue("settings"), "{}");
  EXPECT_EQ(tree->Cloud("slot_knowledge"), "{}");
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kNameField], "X \"Y\"");

  const StoreLocation location = tree->Location();
  // The store comes first and is named once, although three of its rows changed; the cloud files
  // follow, the save before `general`.
  EXPECT_EQ(
      test::Slashed(written.changedFiles),
      test::Slashed(std::vector<std::string>{location.storePath, *location.cloudFolder + "/slot_1",
                                             *location.cloudFolder + "/general"}));
  ASSERT_TRUE(written.backup);
  // Nothing was left beside the cloud files.
  EXPECT_EQ(tree->Files().size(), before.size());

  // Restore brings every entry back byte for byte, after keeping the state it replaces.
  EXPECT_EQ(RestoreBackup(tree->Backups(), {}).restored.id, written.backup->id);
  // Entries are compared here, not file bytes: SQLite may lay out the same rows differently in the
  // file after they have been rewritten.
  EXPECT_EQ(tree->Entries(), entriesBefore);
  // One backup is from the Write, the other was taken by the restore just before it replaced the
  // entries.
  EXPECT_EQ(ListBackups(tree->Backups()).size(), 2U);
}

TEST(SteamCopies, ReadShowsTheCloudCopyTheGameLoads) {
  // Neither copy has a header here, so there are no dates to disagree and the read goes through
  // although the cash differs, 70000 in the store and 5 in the cloud.
  const auto tree = std::make_unique<SteamTree>(
      std::vector<StoreRow>{{"slot_1", Utf16(kSave)}},
      std::map<std::string, std::string>{
          {"slot_1", Replaced(kSave, R"("cash":70000)", R"("cash":5)")}});
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "5");
  // Where the cloud has no copy, the store's is loaded.
  fs::remove(fs::path(*tree->Location().cloudFolder) / "slot_1");
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "70000");
}

TEST(SteamCopies, CopiesWithDifferentDatesAreRefusedUnlessForced) {
  // The date given here ends up in the cloud's header while the store's keeps `kDate`. That
  // difference alone makes the slot ambiguous.
  const auto tree = SteamTree::Usual("2024-06-19T10:00:00.000Z");
  const std::map<std::string, std::string> before = tree->Files();
  const std::string expected =
      "The game keeps two copies of slot 1 that disagree: the store's is dated " + kDate +
      ", the Steam Cloud's 2024-06-19T10:00:00.000Z, so the game would ask which to load. Start "
      "the game, load the slot, save and quit; then edit it here.";
  EXPECT_EQ(FailureOf([&] { ReadSlot(tree->Location(), Slot::k1); }), expected);
  // The Write fails with the same reason as the Read, but its message also says that nothing was
  // changed; the checks after it hold it to that, for the files and for the backups.
  EXPECT_EQ(FailureOf([&] {
              WriteSlot(tree->Location(), Slot::k1, CashAndName("1", "Studio"), tree->Backups());
            }),
            test::NothingChanged(expected));
  EXPECT_EQ(tree->Files(), before);
  EXPECT_TRUE(ListBackups(tree->Backups()).empty());

  // The command line names the way on, and takes it when asked: the copy the game loads is
  // written into both, and both `general` copies then hold its header, so that they agree.
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string> write = {"write", "--cash", "5"};
  // No `--slot` is given, and slot 1 is the one that gets written. The refusal ends with exit code
  // 1.
  EXPECT_EQ(RunCli(write, out, err, tree->environment()), 1);
  // The hint about `--force` is added by the command line. The failure thrown by `WriteSlot` does
  // not mention it, so other callers can word their own way on.
  EXPECT_EQ(err.str(), expected +
                           " Or add --force to go on with the copy the game loads. Nothing was "
                           "changed.\n");
  EXPECT_EQ(tree->Files(), before);
  std::vector<std::string> forced = write;
  forced.emplace_back("--force");
  ASSERT_EQ(RunCli(forced, out, err, tree->environment()), 0) << err.str();
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "5");
  EXPECT_EQ(SummariseSlots(tree->Location())[1].warning, std::nullopt);
  // The count is one because the refused attempts stopped before taking a backup; the forced Write
  // alone took one.
  EXPECT_EQ(ListBackups(tree->Backups()).size(), 1U);
}

TEST(SteamCopies, UnfinishedChangeBesideTheStoreIsRefused) {
  const auto tree = SteamTree::Usual();
  const std::string journal = tree->Location().storePath + "-journal";
  // The stream is a temporary, closed at the end of the statement, so the whole journal is on disk
  // before anything looks for it. Its 8 leading bytes and 512 zeros make the 520 bytes checked
  // below.
  std::ofstream(journal, std::ios::binary)
      << std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) << std::string(512, '\0');
  // Taken after the journal is planted, so the later comparisons are against the state that the
  // refused calls actually met.
  const std::map<std::string, std::string> before = tree->Files();
  // `rfind(text, 0)` can match at the very start and nowhere else, so a result of 0 means "begins
  // with". The rest of the message is left open.
  EXPECT_EQ(FailureOf([&] {
              WriteSlot(tree->Location(), Slot::k1, CashAndName("1", "N"), tree->Backups());
            }).rfind("The store has an unfinished change in \"" + journal + "\"", 0),
            0U);
  EXPECT_EQ(tree->Files(), before);
  // A Read refuses it the same way: SQLite would otherwise roll the journal back into the file.
  EXPECT_EQ(FailureOf([&] {
              ReadSlot(tree->Location(), Slot::k1);
            }).rfind("The store has an unfinished change in \"" + journal + "\"", 0),
            0U);
  EXPECT_EQ(FailureOf([&] {
              SummariseSlots(tree->Location());
            }).rfind("The store has an unfinished change", 0),
            0U);
  EXPECT_EQ(tree->Files(), before);
  // The journal still has its full length, so none of the three refused calls has deleted or
  // shortened it.
  EXPECT_EQ(ReadFileBytes(journal).size(), 520U);
  // A journal whose header is zeroed is what the game leaves after every save: no hindrance.
  std::ofstream(journal, std::ios::binary) << std::string(520, '\0');
  // The planted file has the same name and the same 520 bytes in length as before. What decides is
  // therefore the content of the journal, not that it exists or how long it is.
  EXPECT_NO_THROW(WriteSlot(tree->Location(), Slot::k1, CashAndName("1", "N"), tree->Backups()));
}

TEST(SteamCopies, BuildWithoutSteamWritesTheSaveAndItsHeaderTogether) {
  TempDir dir;
  const std::string store = dir.File("file__0.localstorage");
  CreateStore(store, {{"slot_1", Utf16(kSave)}, {"1", Utf16(Header(kDate))}});
  // `std::nullopt` stands for a store without a cloud folder. The save and its header are two rows
  // of one file, so a single changed file is reported.
  const WriteResult written =
      WriteSlot({store, std::nullopt}, Slot::k1, CashAndName("9", "Nine"), dir.File("backups"));
  EXPECT_EQ(written.changedFiles, std::vector<std::string>{store});
  const std::vector<StoreRow> rows = ReadAllRows(store);
  // Row 1 is the header, planted second; the save is row 0. Values are kept as UTF-16LE, so they
  // are converted before being compared with the UTF-8 text.
  EXPECT_EQ(ConvertText(*rows.at(1).value, "UTF-16LE", "UTF-8"),
            Replaced(Replaced(Header(kDate), R"("cash":70000)", R"("cash":9)"),
                     R"("name":"Studio")", R"("name":"Nine")"));
}

TEST(SteamCopies, NothingChangedWritesNothingAndKeepsNoBackup) {
  const auto tree = SteamTree::Usual();
  const std::map<std::string, std::string> before = tree->Files();
  // These are the values the save already holds. Edits are measured against the current values, so
  // giving a field does not by itself count as a change.
  const WriteResult written =
      WriteSlot(tree->Location(), Slot::k1, CashAndName("70000", "Studio"), tree->Backups());
  EXPECT_TRUE(written.changes.empty());
  EXPECT_FALSE(written.backup);
  EXPECT_EQ(tree->Files(), before);
}

TEST(Backups, TheNewestThirtyAreKeptAndAnyCanBeRestored) {
  const auto tree = SteamTree::Usual();
  std::string firstId;
  // Each round must change the cash, as a Write without changes keeps no backup. A backup holds
  // the state before its Write, so round n stores cash n - 1. With thirty kept, 33 rounds push out
  // those of rounds 1 to 3, and the oldest left is round 4's, with cash 3.
  for (int cash = 1; cash <= static_cast<int>(kBackupsKept) + 3; ++cash) {
    const WriteResult written = WriteSlot(tree->Location(), Slot::k1,
                                          CashAndName(std::to_string(cash), "S"), tree->Backups());
    if (cash == 2) firstId = written.backup->id;  // taken when the cash was 1
  }
  const std::vector<Backup> backups = ListBackups(tree->Backups());
  ASSERT_EQ(backups.size(), kBackupsKept);
  // The list runs from newest to oldest, and ids compared as plain strings follow that order.
  EXPECT_GT(backups.front().id, backups.back().id);
  EXPECT_FALSE(fs::exists(fs::path(tree->Backups()) / firstId));

  const Backup& older = backups.back();  // taken when the cash was 3
  // The list is full and this is its oldest entry, the next in line to be pushed out. The restore
  // must still bring back its contents, although it changes the slot and so keeps a backup of its
  // own.
  RestoreBackup(tree->Backups(), {older.id});
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "3");
  EXPECT_EQ(FailureOf([&] { RestoreBackup(tree->Backups(), {"nonesuch"}); }),
            "There is no backup \"nonesuch\" in \"" + tree->Backups() + "\"");
}

// A backup the player kept is never pushed out and does not count among the newest; a note
// stays with it; a name that is no backup is refused.
TEST(Backups, AKeptBackupStaysAndANoteGoesWithIt) {
  const auto tree = SteamTree::Usual();
  const WriteResult first =
      WriteSlot(tree->Location(), Slot::k1, CashAndName("1", "S"), tree->Backups());
  // The backup has to be marked before the loop below, which makes enough new ones to push it out
  // otherwise.
  KeepBackup(tree->Backups(), first.backup->id);
  NoteBackup(tree->Backups(), first.backup->id, "before the big office");
  // The cash runs from 2 to 32, which makes 31 ordinary backups, one more than are kept. One of
  // them goes, and 30 plus the kept one are left. If the kept one counted towards the thirty, the
  // list would be one shorter.
  for (int cash = 2; cash <= static_cast<int>(kBackupsKept) + 2; ++cash)
    WriteSlot(tree->Location(), Slot::k1, CashAndName(std::to_string(cash), "S"), tree->Backups());
  const std::vector<Backup> backups = ListBackups(tree->Backups());
  ASSERT_EQ(backups.size(), kBackupsKept + 1);
  EXPECT_EQ(backups.back().id, first.backup->id);
  EXPECT_TRUE(backups.back().kept);
  EXPECT_EQ(backups.back().note, "before the big office");
  EXPECT_FALSE(backups.front().kept);
  // An empty text clears the note, and `false` as the last argument takes the mark away again.
  NoteBackup(tree->Backups(), first.backup->id, "");
  KeepBackup(tree->Backups(), first.backup->id, false);
  EXPECT_EQ(ListBackups(tree->Backups()).back().note, "");
  EXPECT_FALSE(ListBackups(tree->Backups()).back().kept);
  // Besides an unknown id, these are names that would mislead a plain path join: "../x" points
  // outside the backups folder, and an empty id names the folder itself.
  for (const std::string id : {"nonesuch", "../x", ""}) {
    EXPECT_EQ(FailureOf([&] { KeepBackup(tree->Backups(), id); }),
              "There is no backup " + id + " in \"" + tree->Backups() + "\". Nothing was changed.");
  }
}

// Every store row as UTF-8 text, and every cloud file ("cloud:<name>").
std::map<std::string, std::string> ReadAllRowsText(const fs::path& store, const fs::path& remote) {
  std::map<std::string, std::string> all;
  // A row without a value is read as empty text, so null and empty cannot be told apart in this
  // map. Cloud files get a prefix because names such as `slot_1` occur on both sides.
  for (const StoreRow& row : ReadAllRows(store.string()))
    all[row.key] = ConvertText(row.value.value_or(""), "UTF-16LE", "UTF-8");
  for (const auto& entry : fs::directory_iterator(remote))
    all["cloud:" + entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  return all;
}

// Slot 1 and slot auto, each with its header in every copy.
std::string GeneralOfBoth(std::string_view date1, std::string_view dateAuto, int version) {
  // Both headers are escaped because they are strings inside this object. Since the function
  // builds either copy, the two differ in the version and in the dates passed, and in nothing
  // else.
  return R"({"version":)" + std::to_string(version) + R"(,"1":")" +
         EscapeJsonString(Header(date1)) + R"(","auto":")" + EscapeJsonString(Header(dateAuto)) +
         R"(","language":"en"})";
}

const std::string kAutoDate = "2024-06-20T10:00:00.000Z";

// Store and cloud carry the same dates for each slot, so neither slot is refused as ambiguous and
// the tests can write without force. The versions differ, 320 and 321, which lets a test tell the
// two `general` copies apart.
std::unique_ptr<SteamTree> TwoSlots() {
  return std::make_unique<SteamTree>(
      std::vector<StoreRow>{{"slot_1", Utf16(kSave)},
                            {"1", Utf16(Header(kDate))},
                            {"slot_auto", Utf16(kSave)},
                            {"auto", Utf16(Header(kAutoDate))},
                            {"general", Utf16(GeneralOfBoth(kDate, kAutoDate, 320))}},
      std::map<std::string, std::string>{{"slot_1", kSave},
                                         {"slot_auto", kSave},
                                         {"general", GeneralOfBoth(kDate, kAutoDate, 321)}});
}

// The game saves slot 1 again: new header dates everywhere, the save itself as it was.
void GameSavesSlot1(const SteamTree& tree, std::string_view date) {
  // All three headers of slot 1 must get the same date. If one were left behind, the store and the
  // cloud would disagree, and a restore would no longer be tested on play alone. Slot auto keeps
  // its date, and both versions move up by two.
  const StoreLocation location = tree.Location();
  Store store(location.storePath);
  store.UpdateValue("1", Utf16(Header(date)));
  store.UpdateValue("general", Utf16(GeneralOfBoth(date, kAutoDate, 322)));
  std::ofstream(fs::path(*location.cloudFolder) / "general", std::ios::binary)
      << GeneralOfBoth(date, kAutoDate, 323);
}

// The name is left unset here, so a Write with these edits has one field to change.
FieldEdits Cash(std::string cash) {
  FieldEdits edits;
  edits[kCashField] = std::move(cash);
  return edits;
}

TEST(Restore, PutsBackOneSlotInEveryCopyAndLeavesTheOthers) {
  const auto tree = TwoSlots();
  // This backup is taken before either slot is edited, and slot auto is changed after it.
  // Restoring it must therefore not carry slot auto back to that moment.
  const WriteResult first = WriteSlot(tree->Location(), Slot::k1, Cash("111"), tree->Backups());
  WriteSlot(tree->Location(), Slot::kAuto, Cash("222"), tree->Backups());
  const std::map<std::string, std::string> afterBoth = tree->Entries();

  const RestoreResult restored = RestoreBackup(tree->Backups(), {first.backup->id});
  // Changes read from the present value to the restored one, so the edit appears backwards: 111 to
  // 70000.
  EXPECT_EQ(restored.changes, (std::vector<FieldChange>{{kCashField, "111", "70000"}}));
  ASSERT_TRUE(restored.backup);
  EXPECT_EQ(restored.backup->reason, BackupReason::kBeforeRestore);
  EXPECT_EQ(restored.backup->slot, Slot::k1);

  // Slot 1 is as it was before the first Write, in every copy; slot auto keeps its edit.
  const std::string autoHeader = Replaced(Header(kAutoDate), R"("cash":70000)", R"("cash":222)");
  const std::string autoSave = Replaced(kSave, R"("cash":70000)", R"("cash":222)");
  EXPECT_EQ(tree->StoreValue("slot_1"), kSave);
  EXPECT_EQ(tree->Cloud("slot_1"), kSave);
  EXPECT_EQ(tree->StoreValue("1"), Header(kDate));
  EXPECT_EQ(tree->StoreValue("slot_auto"), autoSave);
  EXPECT_EQ(tree->Cloud("slot_auto"), autoSave);
  EXPECT_EQ(tree->StoreValue("auto"), autoHeader);
  for (const std::string& general : {tree->StoreValue("general"), tree->Cloud("general")}) {
    // `StringMember` undoes the one level of escaping, so the nested header can be compared
    // directly with the plain one.
    EXPECT_EQ(*StringMember(general, "1"), Header(kDate));
    EXPECT_EQ(*StringMember(general, "auto"), autoHeader);
  }
  // The versions are those from before the Write: neither writing nor restoring turns one copy
  // into the newer one.
  EXPECT_NE(tree->StoreValue("general").find(R"("version":320)"), std::string::npos);
  EXPECT_NE(tree->Cloud("general").find(R"("version":321)"), std::string::npos);
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "70000");
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::kAuto).values[kCashField], "222");

  // The restore is undone by restoring the backup it took.
  RestoreBackup(tree->Backups(), {restored.backup->id});
  // The map from after both Writes is compared whole, so this shows slot 1 edited again and slot
  // auto unharmed by either restore.
  EXPECT_EQ(tree->Entries(), afterBoth);
}

TEST(Restore, WithoutAnIdTwiceLeavesTheSameEntries) {
  const auto tree = TwoSlots();
  const std::map<std::string, std::string> original = tree->Entries();
  const WriteResult written = WriteSlot(tree->Location(), Slot::k1, Cash("5"), tree->Backups());
  EXPECT_EQ(RestoreBackup(tree->Backups(), {}).restored.id, written.backup->id);
  EXPECT_EQ(tree->Entries(), original);
  // The first restore left a newer backup of its own. If the default choice could fall on that
  // one, this second call would bring the cash of 5 back instead of finding nothing to do.
  const RestoreResult again = RestoreBackup(tree->Backups(), {});
  EXPECT_EQ(again.restored.id, written.backup->id);  // never a before-restore backup
  EXPECT_TRUE(again.changedFiles.empty());
  EXPECT_EQ(tree->Entries(), original);
}

TEST(Restore, RefusesASlotTheGameSavedSinceUnlessForced) {
  const auto tree = TwoSlots();
  const WriteResult written = WriteSlot(tree->Location(), Slot::k1, Cash("5"), tree->Backups());
  const std::string later = "2024-07-01T12:00:00.000Z";
  // This has to come after the Write, so that the backup holds `kDate` while the slot carries the
  // later date. The save text still has cash 5, so the header's date is the one sign of new play.
  GameSavesSlot1(*tree, later);
  const std::map<std::string, std::string> played = tree->Entries();
  const std::size_t backups = ListBackups(tree->Backups()).size();

  EXPECT_EQ(FailureOf([&] { RestoreBackup(tree->Backups(), {written.backup->id}); }),
            test::NothingChanged("The game saved slot 1 on " + later + ", after this backup (" +
                                 kDate + "); restoring it would throw that play away."));
  // Its own kind of refusal: each front end offers the way over it in its own words.
  EXPECT_THROW(RestoreBackup(tree->Backups(), {written.backup->id}), PlaySavedSince);
  EXPECT_EQ(tree->Entries(), played);
  // The refusal comes before the restore keeps a backup of the present state, so the count stays
  // the same after two refused calls.
  EXPECT_EQ(ListBackups(tree->Backups()).size(), backups);

  // The second member is the force flag. With it the older header returns as well, so the slot is
  // dated `kDate` again in the store and in the cloud.
  RestoreBackup(tree->Backups(), {written.backup->id, true});
  EXPECT_EQ(tree->StoreValue("1"), Header(kDate));
  EXPECT_EQ(*StringMember(tree->Cloud("general"), "1"), Header(kDate));
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "70000");
}

// A cloud folder with no room left: the store is put back and the backup goes.

TEST(SteamCopies, StoreNamedByHandReachesItsCloudCopy) {
  const auto tree = SteamTree::Usual();
  const std::string store = tree->Location().storePath;
  // The cloud folder is worked out from the store's path and the home in the environment. The
  // result must match what the usual search finds, or a store named by hand would be edited
  // without its cloud copy.
  const StoreLocation named = NamedStore(store, tree->environment());
  EXPECT_EQ(test::Slashed(named.storePath), test::Slashed(store));
  EXPECT_EQ(test::Slashed(named.cloudFolder), test::Slashed(tree->Location().cloudFolder));
  EXPECT_EQ(named.cloudNote, std::nullopt);
  WriteSlot(named, Slot::k1, Cash("31"), tree->Backups());
  EXPECT_EQ(ReadSlot(tree->Location(), Slot::k1).values[kCashField], "31");
  EXPECT_NE(tree->Cloud("slot_1").find(R"("cash":31)"), std::string::npos);

  // From another home the store is no Steam install's own: it stands alone, and the note says so.
  const Environment noSteam = test::HomeAt(tree->dir().path() / "elsewhere");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunCli({"read", "--path", store, "--json"}, out, err, noSteam), 0);
  // The note goes to the error stream, so the JSON on the output stream can still be parsed, and
  // the exit code stays 0.
  EXPECT_EQ(err.str(), std::string(kCloudOfNoStoreNote) + "\n");
  EXPECT_NE(out.str().find(R"("readFrom":")" + EscapeJsonString(AbsolutePath(store)) + "\"}"),
            std::string::npos)
      << out.str();
}

// The game's own store under a home laid out as the Steam build keeps it, with its cloud
// copies of slot 1, slot auto, a level copy and `general`.
struct GameStoreHome {
  explicit GameStoreHome(const TempDir& dir)
      : home(dir.path() / "home"),
        store(home / ".config/Game Dev Tycoon - Steam/Local Storage/file__0.localstorage"),
        remote(home / ".local/share/Steam/userdata/77/239820/remote") {
    test::PlantStore(store);
    fs::create_directories(remote);
    // The cloud files are made from the planted store's own rows, so both sides start with the
    // same text. The store must be in place before this loop reads it.
    for (const StoreRow& row : ReadAllRows(store.string())) {
      if (row.key == "slot_1" || row.key == "slot_auto" || row.key == "general" ||
          row.key == "slot_1L1")
        std::ofstream(remote / row.key, std::ios::binary)
            << ConvertText(*row.value, "UTF-16LE", "UTF-8");
    }
  }
  // `home` must stay declared first: members are initialised in the order of declaration, and the
  // other two paths are built from it.
  fs::path home;
  fs::path store;
  fs::path remote;
};

std::string RunCommand(const std::vector<std::string>& args, const Environment& environment) {
  std::ostringstream out;
  std::ostringstream err;
  // An `EXPECT` is used because googletest's `ASSERT` macros return without a value and so do not
  // compile in a function that returns a string. A failed command is reported, and its output is
  // still returned.
  EXPECT_EQ(RunCli(args, out, err, environment), 0) << err.str();
  return out.str();
}

TEST(SteamCopies, StaffAndSlotsOfTheGamesOwnStore) {
  TempDir dir;
  if (!test::SharedStorePath())
    GTEST_SKIP() << "shared fixtures absent (../shared/fixtures): the test of the game's own "
                    "store does not run";
  const GameStoreHome game(dir);
  const Environment environment = test::HomeAt(game.home);
  const std::string slots = RunCommand({"slots", "--json"}, environment);
  EXPECT_EQ(slots.rfind(R"([{"slot":"1","name":"Farto Games","cash":110267383.736875,)"
                        R"("fans":368794,"year":27,"month":7,"week":3,)"
                        R"("date":"2024-06-18T03:53:37.777Z","file":)",
                        0),
            0U)
      << slots;
  EXPECT_NE(slots.find(R"({"slot":"2","empty":true},{"slot":"3","empty":true},)"
                       R"({"slot":"4","empty":true},{"slot":"5","empty":true},)"
                       R"({"slot":"auto","name":"Farto Games","cash":110474561.736875,)"),
            std::string::npos)
      << slots;
  const std::string staff = RunCommand({"read", "--staff", "--json"}, environment);
  EXPECT_EQ(staff.rfind(R"([{"index":0,"name":"Michael","level":8,"design":457,)", 0), 0U) << staff;
  // Index 5 is present and index 6 is not: the slot has six staff members, counted from 0.
  EXPECT_NE(staff.find(R"({"index":5,)"), std::string::npos);
  EXPECT_EQ(staff.find(R"({"index":6,)"), std::string::npos);

  const std::map<std::string, std::string> before = ReadAllRowsText(game.store, game.remote);
  // The quality factor is not given on the command line but follows the level. It is a fifth of it
  // in both cases: level 7 has 1.4 and level 10 gets 2.
  EXPECT_EQ(RunCommand({"write", "--staff", "2", "--design", "750", "--level", "10"}, environment)
                .rfind("staff 2 design: 717 -> 750\nstaff 2 level: 7 -> 10\n"
                       "staff 2 quality factor: 1.4 -> 2\nchanged: ",
                       0),
            0U);
  const std::map<std::string, std::string> after = ReadAllRowsText(game.store, game.remote);
  // Only slot 1 changed, in the store and the cloud alike, and only member 2's three values
  // (its quality factor follows the level, as the game keeps it).
  for (const auto& [key, text] : before) {
    if (key == "slot_1" || key == "cloud:slot_1") continue;
    // `at` throws if an entry has disappeared, so a lost row or cloud file fails the test as well
    // as a changed one.
    EXPECT_EQ(after.at(key), text) << key;
  }
  EXPECT_EQ(after.at("slot_1"), after.at("cloud:slot_1"));
  const std::vector<StaffMember> members = ReadStaff(after.at("slot_1"));
  EXPECT_EQ(members[2].points[kDesign], 750);
  EXPECT_EQ(members[2].level, 10);
  // The save keeps design as a factor, not as the points typed in: 750 is stored as 1.5, which is
  // 750 / 500.
  EXPECT_NE(after.at("slot_1").find(R"("name":"Sergio Klein","dF":1.5,)"), std::string::npos);
  EXPECT_NE(after.at("slot_1").find(R"("qualityF":2,)"), std::string::npos);
  // The new numbers take up 30 characters less than the old ones. Any other difference in length
  // would mean that something beyond these values was rewritten.
  EXPECT_EQ(after.at("slot_1").size(), before.at("slot_1").size() - 30);
}

// The command line on the game's own store, laid out as the Steam build keeps it.
TEST(SteamCopies, CommandLineOnTheGamesOwnStore) {
  TempDir dir;
  const std::optional<std::string> shared = test::SharedStorePath();
  if (!shared)
    GTEST_SKIP() << "shared fixtures absent (../shared/fixtures): the test of the game's own "
                    "store does not run";
  const GameStoreHome game(dir);
  const fs::path& home = game.home;
  const fs::path& store = game.store;
  const fs::path& remote = game.remote;
  const Environment environment = test::HomeAt(home);
  // Values are taken as raw bytes, without conversion, so the final comparison is exact. The
  // lambda reads the disk anew at each call, which lets one function give the state before and
  // after.
  const auto entries = [&] {
    std::map<std::string, std::string> all;
    for (const StoreRow& row : ReadAllRows(store.string())) all[row.key] = *row.value;
    for (const auto& entry : fs::directory_iterator(remote))
      all["cloud:" + entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    return all;
  };
  const std::map<std::string, std::string> before = entries();

  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunCli({"write", "--slot", "1", "--cash", "4242", "--name", "X \"Y\""}, out, err,
                   environment),
            0)
      << err.str();
  // The level copy `slot_1L1` is not among the changed files although its name begins with
  // `slot_1`. The output is checked up to "backup: ", because what follows differs from run to
  // run.
  EXPECT_EQ(test::Slashed(out.str()).rfind(
                test::Slashed("cash: 110267383.736875 -> 4242\nname: Farto Games -> X "
                              "\"Y\"\nchanged: " +
                              store.string() + "\nchanged: " + (remote / "slot_1").string() +
                              "\nchanged: " + (remote / "general").string() + "\nbackup: "),
                0),
            0U)
      << out.str();

  // Each copy shows the new values; each header keeps its date, each general its version.
  const std::string cloudGeneral = ReadFileBytes((remote / "general").string());
  const std::string storeGeneral = [&] {
    for (const StoreRow& row : ReadAllRows(store.string()))
      if (row.key == "general") return ConvertText(*row.value, "UTF-16LE", "UTF-8");
    return std::string();
  }();
  for (const std::string& general : {cloudGeneral, storeGeneral}) {
    const std::string header = *StringMember(general, "1");
    EXPECT_NE(header.find(R"("name":"X \"Y\"","cash":4242,)"), std::string::npos) << header;
    EXPECT_NE(header.find(R"("date":"2024-06-18T03:53:37.777Z")"), std::string::npos) << header;
    EXPECT_EQ(general.rfind("{\"1\":", 0), 0U);
    // Both copies have 320 here, unlike in `SteamTree`, because this cloud `general` was made from
    // the store's.
    EXPECT_NE(general.find(R"("version":320)"), std::string::npos);
  }
  std::ostringstream read;
  ASSERT_EQ(RunCli({"read", "--json"}, read, err, environment), 0) << err.str();
  EXPECT_EQ(read.str().rfind(R"({"cash":4242,"name":"X \"Y\"","fans":368794,)", 0), 0U)
      << read.str();

  std::ostringstream restored;
  ASSERT_EQ(RunCli({"restore"}, restored, err, environment), 0) << err.str();
  // Comparing inside `EXPECT_TRUE` keeps a failure from printing both maps, which hold the
  // complete texts of the store and the cloud.
  EXPECT_TRUE(entries() == before);
}

// SIGKILL at any moment of a Write leaves the store whole and each cloud file old or new.

}  // namespace
}  // namespace quillmarch
