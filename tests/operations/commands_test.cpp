/*
 * Plants small SQLite stores in throw-away folders, reads and writes single save slots in them,
 * and checks the values, the exact failure sentences and the bytes left on disk. CommandsTest owns
 * the folder and the store's path; a test plants its rows first, since reading or writing a store
 * that does not exist fails. The fixtures derived from it add a write to slot 1 and tables of
 * cases, while GameStoreTest works on a store with real saves. Tests of refused writes compare the
 * file before and after. The last test needs no store: it checks how one change is put into a
 * line.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "BuildConfig.h"
#include "TestSupport.h"
#include "encoding/ConvertText.h"
#include "locate/Sources.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/SlotDiff.h"
#include "operations/WriteSlot.h"
#include "store/Store.h"

namespace quillmarch {
namespace {

using test::At;
using test::FailureOf;
using test::ReadFileBytes;
using test::TempDir;
using test::Utf16;

const std::string& kSave = test::kStudioSave;

// The order is that of the field indexes such as kCashField, so a result can be compared whole or
// taken apart by index. An empty optional stands for a field that the save does not hold.
FieldValues Values(std::optional<std::string> cash, std::optional<std::string> name,
                   std::optional<std::string> fans, std::optional<std::string> points,
                   std::optional<std::string> speed, std::optional<std::string> research) {
  return {cash, name, fans, points, speed, research};
}

// The six values of kSave as texts, since a read gives texts: 0.55 is compared by its digits and
// not as a floating-point number.
const FieldValues kSaveValues = Values("70000", "Studio", "1250", "42", "0.55", "0.5");
const FieldValues kNothingFound{};

// Edits that give every field the value it shows, as the window's boxes do after a Read.
FieldEdits EditsShowing(const FieldValues& values) { return values; }

TEST(StoreChoice, PathsUnderTheBaseFolderAndSlotKeys) {
  EXPECT_EQ(OnlineStorePath(HostSystem::kLinux, "/base"),
            "/base/Google/Chrome/User Data/Default/Local Storage/http_" +
                std::string(build::kOnlineSiteHost) + "_0.localstorage");
  EXPECT_EQ(SlotKey(Slot::k3), "slot_3");
  EXPECT_EQ(SlotKey(Slot::k5), "slot_5");
  EXPECT_EQ(SlotKey(Slot::kAuto), "slot_auto");
  for (const Slot slot : kSlots) EXPECT_EQ(ParseSlot(SlotName(slot)), slot);
  EXPECT_EQ(ParseSlot("6"), std::nullopt);
  EXPECT_EQ(ParseSlot("Auto"), std::nullopt);
}

class CommandsTest : public testing::Test {
 protected:
  void MakeStore(const std::vector<StoreRow>& rows) { CreateStore(path_, rows); }
  // The member hides the function of the same name, so the call inside has to name the namespace;
  // without it the lookup would stop at the member, whose parameters do not fit.
  FieldValues ReadSlot(Slot slot = Slot::k1) {
    return quillmarch::ReadSlot(At(path_), slot).values;
  }
  // Gives a path without creating the folder, so a test can tell from its absence that a refused
  // write made no backup.
  std::string Backups() const { return dir_.File("backups"); }

  // Has to stand before path_: members are initialised in the order they are declared, and path_
  // is computed from it.
  TempDir dir_;
  std::string path_ = dir_.File("file__0.localstorage");
};

TEST_F(CommandsTest, ReadsTheSourcesUnderTheBaseFolder) {
  Environment environment = test::HomeAt(dir_.path() / "home");
  environment.variables["LOCALAPPDATA"] = dir_.path().string();
  const std::filesystem::path offline =
      dir_.path() / "Game Dev Tycoon" / "Local Storage" / "file__0.localstorage";
  const std::filesystem::path online = OnlineStorePath(environment.system, dir_.path().string());
  for (const auto& path : {offline, online}) {
    std::filesystem::create_directories(path.parent_path());
    CreateStore(path.string(), {{"slot_1", Utf16(kSave)}});
  }
  // Both stores start with the same save; changing the online one to a cash of 5 makes a mix-up of
  // the two sources visible.
  Store(online.string()).UpdateValue("slot_1", Utf16(R"({"company":{"cash":5}})"));

  EXPECT_EQ(quillmarch::ReadSlot(LocateStore(StoreSource::kOffline, environment), Slot::k1).values,
            kSaveValues);
  EXPECT_EQ(quillmarch::ReadSlot(LocateStore(StoreSource::kOnline, environment), Slot::k1).values,
            Values("5", {}, {}, {}, {}, {}));

  // Without the variable the online store has no place, and the message names no "%...%".
  environment.variables.erase("LOCALAPPDATA");
  const std::string message = FailureOf([&] { LocateStore(StoreSource::kOnline, environment); });
  EXPECT_NE(message.find("LOCALAPPDATA is not set"), std::string::npos);
  EXPECT_EQ(message.find('%'), std::string::npos);
}

TEST_F(CommandsTest, SlotValuesBecomeTheWorkingText) {
  struct Case {
    const char* name;
    std::vector<StoreRow> rows;
    std::optional<FieldValues> expected;
    std::string failure;
  };
  const std::string save1251 =
      ConvertText(R"({"company":{"name":"Студия","cash":1}})", "UTF-8", "Windows-1251");
  const std::string noSave = "Slot 1 holds no save.";
  // Rows are matched with SQL's like, which ignores the case of ASCII letters and lets the
  // underscore stand for any one character; so SLOT_1 and slotX1 both count as slot 1, and the
  // highest rowid decides. An empty or NULL last row thus hides a good save before it. In the Ж
  // case the first two bytes are 16 04, and read as 8-bit text the first character is U+0016, the
  // one the message names. An odd number of UTF-16 bytes leaves half a character at the end.
  const std::vector<Case> cases{
      {"no rows", {{"other", Utf16(kSave)}}, std::nullopt, noSave},
      {"last row wins",
       {{"slot_1", Utf16(R"({"company":{"cash":1}})")}, {"SLOT_1", Utf16(kSave)}},
       kSaveValues,
       ""},
      {"empty last row",
       {{"slot_1", Utf16(kSave)}, {"slotX1", std::string()}},
       std::nullopt,
       noSave},
      {"NULL last row", {{"slot_1", Utf16(kSave)}, {"slotX1", std::nullopt}}, std::nullopt, noSave},
      {"8-bit Windows-1251 text",
       {{"slot_1", save1251}},
       Values("1", "Студия", {}, {}, {}, {}),
       ""},
      // ... and is then no JSON: JSON.parse would refuse it, and so does every door.
      {"UTF-16LE starting above U+00FF reads as 8-bit",
       {{"slot_1", Utf16("Ж" + kSave)}},
       std::nullopt,
       "Slot 1's save is damaged: the character U+0016 where a value should be at line 1, "
       "column 1; the game will say the slot is corrupt. quillmarch-cli check names every "
       "fault."},
      {"one byte",
       {{"slot_1", std::string("{")}},
       std::nullopt,
       "incomplete character or shift sequence"},
      {"odd length",
       {{"slot_1", Utf16(kSave) + "x"}},
       std::nullopt,
       "incomplete character or shift sequence"},
      // Only the last row is loaded, as everywhere: a broken one before it is never read.
      {"odd row before a good one",
       {{"slot_1", std::string("{")}, {"SLOT_1", Utf16(kSave)}},
       kSaveValues,
       ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path_);
    MakeStore(c.rows);
    if (c.failure.empty())
      EXPECT_EQ(ReadSlot(), c.expected) << c.name;
    else
      EXPECT_EQ(FailureOf([&] { ReadSlot(); }), c.failure) << c.name;
  }
}

// What the player reads when the file named is no store: one sentence naming the file, and
// for a Write that nothing was changed; SQLite's own words follow on a line of their own.
struct StoreMessageCase {
  const char* name;
  // Puts the unusable file, or nothing, at the path. A plain function pointer suffices because the
  // lambdas in the table capture nothing.
  void (*make)(const std::string& path);
  // Both messages are put together from the same parts: this text, the quoted path, then the text
  // in write. It is empty when the sentence starts with the path itself.
  const char* read;  // after the quoted path
  const char* write;
  const char* detail;  // SQLite's, or none
  // GoogleTest finds this through the argument's type and prints the case's name in a report in
  // place of the object's raw bytes.
  friend void PrintTo(const StoreMessageCase& c, std::ostream* os) { *os << c.name; }
};

// CommandsTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class StoreMessageTest : public CommandsTest,
                         public testing::WithParamInterface<StoreMessageCase> {};

TEST_P(StoreMessageTest, PlainWordsNamingTheFile) {
  const StoreMessageCase& c = GetParam();
  c.make(path_);
  // A missing file and a folder both count as empty text, so the comparison before and after works
  // for the cases that have no bytes to read.
  const auto bytes = [&] {
    return std::filesystem::is_regular_file(path_) ? ReadFileBytes(path_) : "";
  };
  const std::string before = bytes();
  const std::string read = FailureOf([&] { ReadSlot(); });
  FieldEdits edits;
  edits[kCashField] = "1";
  const std::string write = FailureOf([&] { WriteSlot(At(path_), Slot::k1, edits, Backups()); });
  const std::string detail = c.detail ? std::string("\nSQLite: ") + c.detail : "";
  EXPECT_EQ(read, std::string(c.read) + "\"" + path_ + "\"" + c.write + detail);
  EXPECT_EQ(write, std::string(c.read) + "\"" + path_ + "\"" + c.write + ". Nothing was changed." +
                       detail);
  EXPECT_EQ(bytes(), before);
  EXPECT_FALSE(std::filesystem::exists(Backups()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreMessageTest,
    testing::Values(
        StoreMessageCase{"Missing", [](const std::string&) {}, "The store file ", " does not exist",
                         nullptr},
        StoreMessageCase{"Folder",
                         [](const std::string& path) { std::filesystem::create_directory(path); },
                         "", " is a folder, not a store file", nullptr},
        StoreMessageCase{
            "NoDatabase",
            [](const std::string& path) { std::ofstream(path) << std::string(4096, 'x'); }, "",
            " is not a save store: it is no SQLite database",
            "PRAGMA SYNCHRONOUS=NORMAL;: file is not a database"},
        StoreMessageCase{"NoItemTable",
                         [](const std::string& path) {
                           CreateStore(path, {});
                           sqlite3* db = nullptr;
                           sqlite3_open(path.c_str(), &db);
                           sqlite3_exec(db, "DROP TABLE ItemTable;", nullptr, nullptr, nullptr);
                           sqlite3_close(db);
                         },
                         "", " is not a save store: it has no table ItemTable",
                         "select rowid, length(value) from ItemTable where key like \"slot_1\" "
                         "order by rowid: no such table: ItemTable"}),
    [](const testing::TestParamInfo<StoreMessageCase>& p) { return std::string(p.param.name); });

// Slot 2 has a row with an empty value, slots 3 and auto have no row at all; the player is told
// the same for both. The saves in slots 1 and 5 are there so that a read of the wrong slot would
// succeed and show up.
TEST_F(CommandsTest, EmptySlotFailsReadAndWriteAndChangesNothing) {
  MakeStore({{"slot_1", Utf16(kSave)}, {"slot_2", std::string()}, {"slot_5", Utf16(kSave)}});
  const std::string before = ReadFileBytes(path_);
  FieldEdits edits;
  edits[kCashField] = "1";
  for (const Slot slot : {Slot::k2, Slot::k3, Slot::kAuto}) {
    const std::string message = "Slot " + std::string(SlotName(slot)) + " holds no save.";
    EXPECT_EQ(FailureOf([&] { ReadSlot(slot); }), message);
    EXPECT_EQ(FailureOf([&] { WriteSlot(At(path_), slot, edits, Backups()); }),
              message + " Nothing was changed.");
  }
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(CommandsTest, SlotsFourAndFive) {
  MakeStore({{"slot_4", Utf16(R"({"company":{"cash":4}})")},
             {"slot_5", Utf16(R"({"company":{"cash":5}})")}});
  EXPECT_EQ(ReadSlot(Slot::k4), Values("4", {}, {}, {}, {}, {}));
  FieldEdits edits;
  edits[kCashField] = "55";
  EXPECT_EQ(WriteSlot(At(path_), Slot::k5, edits, Backups()).changes,
            (std::vector<FieldChange>{{kCashField, "5", "55"}}));
  EXPECT_EQ(ReadSlot(Slot::k5), Values("55", {}, {}, {}, {}, {}));
  EXPECT_EQ(ReadSlot(Slot::k4), Values("4", {}, {}, {}, {}, {}));
}

class WriteTest : public CommandsTest {
 protected:
  std::vector<FieldChange> Write(const FieldEdits& edits) {
    return WriteSlot(At(path_), Slot::k1, edits, Backups()).changes;
  }
};

TEST_F(WriteTest, ChangesTheFieldsAndKeepsEveryOtherRow) {
  MakeStore({{"1", Utf16("header")}, {"slot_1", Utf16(kSave)}, {"slot_2", Utf16(kSave)}});
  // A number is stored in the form JavaScript gives it: -1.5e3 is -1.5 times 1000 and comes back
  // as -1500, in the list of changes as well as in the store. Slot 2 holds the same save, so a
  // write that went too far would show there.
  const FieldEdits edits{"-1.5e3", "Новая \"студия\"", "7", "8", "0.9", "1"};
  EXPECT_EQ(Write(edits), (std::vector<FieldChange>{{kCashField, "70000", "-1500"},
                                                    {kNameField, "Studio", "Новая \"студия\""},
                                                    {kFansField, "1250", "7"},
                                                    {kResearchPointsField, "42", "8"},
                                                    {kSpeedFactorField, "0.55", "0.9"},
                                                    {kResearchFactorField, "0.5", "1"}}));
  EXPECT_EQ(ReadSlot(), Values("-1500", "Новая \"студия\"", "7", "8", "0.9", "1"));
  EXPECT_EQ(ReadSlot(Slot::k2), kSaveValues);
  EXPECT_EQ(ReadAllRows(path_).at(0).value, Utf16("header"));
}

TEST_F(WriteTest, UnchangedBoxesLeaveTheStoreByteForByte) {
  // The text has escapes, unescaped characters beyond ASCII and the key CASH beside cash, all of
  // which a parse and a fresh print of the save could alter. The name shown equals the one held
  // once its escapes are decoded, so there is no change and nothing is written.
  const std::string save =
      Utf16(R"({"company":{"name":"\u00d1and\u00fa \"Q\" ☃ 😀","cash":1,"CASH":1,"fans":2}})");
  MakeStore({{"slot_1", save}});
  const std::string before = ReadFileBytes(path_);
  EXPECT_EQ(Write(EditsShowing(ReadSlot())), std::vector<FieldChange>{});
  EXPECT_EQ(ReadAllRows(path_).at(0).value, save);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(WriteTest, BadNumberChangesNothing) {
  MakeStore({{"slot_1", Utf16(kSave)}});
  const std::string before = ReadFileBytes(path_);
  // These texts break JSON's rule for numbers: 01 has a leading zero, and 1. has no digit after
  // the point. The name edited along with them is valid, yet must not be written, as one bad field
  // stops the whole Write.
  for (const char* bad : {"12a", "", "01", "1."}) {
    FieldEdits edits = EditsShowing(kSaveValues);
    edits[kNameField] = "Changed name";
    edits[kFansField] = bad;
    EXPECT_EQ(FailureOf([&] { Write(edits); }),
              std::string("Not a number for fans: \"") + bad + "\". Nothing was changed.");
    EXPECT_EQ(ReadFileBytes(path_), before) << bad;
  }
}

// New numbers as the game's JavaScript would load them.
struct NumberCase {
  const char* name;
  std::size_t field;
  const char* value;
  const char* failure;            // empty: written
  const char* written = nullptr;  // as the game writes it; none: as given
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
};

class NumberRulesTest : public WriteTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberRulesTest, RefusedWithTheFieldNamedOrWritten) {
  const NumberCase& c = GetParam();
  MakeStore({{"slot_1", Utf16(kSave)}});
  const std::string before = ReadFileBytes(path_);
  FieldEdits edits;
  edits[c.field] = c.value;
  const std::string failure = FailureOf([&] { Write(edits); });
  if (std::string(c.failure).empty()) {
    EXPECT_EQ(failure, "no failure");
    EXPECT_EQ(ReadSlot()[c.field], c.written != nullptr ? c.written : c.value);
    return;
  }
  EXPECT_EQ(failure, test::NothingChanged(c.failure));
  EXPECT_EQ(ReadFileBytes(path_), before);
  EXPECT_FALSE(std::filesystem::exists(Backups()));
}

// The checks act on the number as a double. 1.7976931348623158e308 is close enough to the largest
// double to round down to it, while 1.8e308 overflows. 1e-400 is too small and becomes 0, which is
// fine for cash but not for a factor, which must be above 0. No name generator is given, so the
// tests are numbered and the cases' names appear through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRulesTest,
    testing::Values(
        NumberCase{"CashBeyondTheLargestDouble", kCashField, "1e999",
                   "Out of range for cash: \"1e999\" is beyond ±1.7976931348623157e308, the "
                   "largest number the game holds"},
        NumberCase{"NegativeCashBeyondIt", kCashField, "-1.8e308",
                   "Out of range for cash: \"-1.8e308\" is beyond ±1.7976931348623157e308, the "
                   "largest number the game holds"},
        NumberCase{"FansBeyondIt", kFansField, "1e400",
                   "Out of range for fans: \"1e400\" is beyond ±1.7976931348623157e308, the "
                   "largest number the game holds"},
        NumberCase{"LargestDoubleIsCash", kCashField, "1.7976931348623157e308", "",
                   "1.7976931348623157e+308"},
        NumberCase{"RoundsDownToTheLargest", kCashField, "1.7976931348623158e308", "",
                   "1.7976931348623157e+308"},
        NumberCase{"NegativeCash", kCashField, "-250000.5", ""},
        NumberCase{"TinyCashIsZero", kCashField, "1e-400", "", "0"},
        NumberCase{"FractionalFans", kFansField, "1.5",
                   "Out of range for fans: \"1.5\" is not a whole number of 0 or more"},
        NumberCase{"NegativeFans", kFansField, "-100",
                   "Out of range for fans: \"-100\" is not a whole number of 0 or more"},
        NumberCase{"WholeFansInExponentForm", kFansField, "2e3", "", "2000"},
        NumberCase{"NegativeResearchPoints", kResearchPointsField, "-1",
                   "Out of range for research points: \"-1\" is not a whole number of 0 or more"},
        NumberCase{"FractionalResearchPoints", kResearchPointsField, "2.5",
                   "Out of range for research points: \"2.5\" is not a whole number of 0 or more"},
        NumberCase{"ZeroResearchPoints", kResearchPointsField, "0", ""},
        NumberCase{"ZeroSpeedFactor", kSpeedFactorField, "0",
                   "Out of range for speed factor: \"0\" is not above 0"},
        NumberCase{"NegativeResearchFactor", kResearchFactorField, "-0.5",
                   "Out of range for research factor: \"-0.5\" is not above 0"},
        NumberCase{"SpeedFactorThatParsesAsZero", kSpeedFactorField, "1e-400",
                   "Out of range for speed factor: \"1e-400\" is not above 0"},
        NumberCase{"SpeedFactorBeyondTheLargest", kSpeedFactorField, "1e999",
                   "Out of range for speed factor: \"1e999\" is beyond ±1.7976931348623157e308, "
                   "the largest number the game holds"},
        NumberCase{"SmallSpeedFactor", kSpeedFactorField, "0.001", ""}));

TEST_F(WriteTest, ValuesTheSaveAlreadyHoldsAreNotJudged) {
  // As new values, -3 fans and 2.5 research points would be refused; here the boxes only repeat
  // what the save holds, so the change of cash from 1 to 2 goes through.
  MakeStore({{"slot_1", Utf16(R"({"company":{"cash":1,"fans":-3,"researchPoints":2.5}})")}});
  FieldEdits edits = EditsShowing(ReadSlot());
  edits[kCashField] = "2";
  EXPECT_EQ(Write(edits), (std::vector<FieldChange>{{kCashField, "1", "2"}}));
}

TEST_F(WriteTest, OnlyFieldsThatWillBeReplacedAreChecked) {
  MakeStore({{"slot_1", Utf16(R"({"company":{"cash":1,"fans":"xx"}})")}});
  FieldEdits edits = EditsShowing(ReadSlot());
  edits[kCashField] = "2";
  // The save has no research points, so this text replaces nothing and is passed over though it is
  // no number. The fans are a string in the save, shown with its quotes, and stay so.
  edits[kResearchPointsField] = "not checked: research points are not in this save";
  Write(edits);
  EXPECT_EQ(ReadSlot(), Values("2", {}, "\"xx\"", {}, {}, {}));
}

TEST_F(WriteTest, SlotWithoutCashIsRefused) {
  const std::string save = Utf16(R"({"company":{"name":"N","fans":1}})");
  MakeStore({{"slot_1", save}});
  const std::string before = ReadFileBytes(path_);
  // Reading such a slot works and leaves cash empty; it is the Write that insists on cash, even
  // though only fans are edited.
  FieldEdits edits = EditsShowing(ReadSlot());
  edits[kFansField] = "99";
  EXPECT_EQ(FailureOf([&] { Write(edits); }),
            "Slot 1 holds no save that this editor knows: it has no cash. Nothing was changed.");
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(WriteTest, EveryMatchingRowGetsTheTextOfTheLastOne) {
  // Both keys match slot 1. The last row's save is the one edited, and its text then replaces the
  // first row's too, so the cash of 1 there is lost and both rows end up equal.
  MakeStore({{"slot_1", Utf16(R"({"company":{"cash":1}})")}, {"Slot_1", Utf16(kSave)}});
  FieldEdits edits;
  edits[kCashField] = "5";
  Write(edits);
  const std::vector<StoreRow> rows = ReadAllRows(path_);
  EXPECT_EQ(rows.at(0).value, rows.at(1).value);
  EXPECT_EQ(ReadSlot(), Values("5", "Studio", "1250", "42", "0.55", "0.5"));
}

TEST_F(WriteTest, EightBitSlotIsStoredAsUtf16WhenAValueChanges) {
  const std::string text = R"({"company":{"name":"Студия","cash":1}})";
  MakeStore({{"slot_1", ConvertText(text, "UTF-8", "Windows-1251")}});
  const std::string before = ReadFileBytes(path_);
  // The boxes repeat the values read, so the 8-bit text is left in its encoding: no file is listed
  // as changed and no backup is made.
  const WriteResult unchanged = WriteSlot(At(path_), Slot::k1, EditsShowing(ReadSlot()), Backups());
  EXPECT_TRUE(unchanged.changedFiles.empty());
  EXPECT_FALSE(unchanged.backup);
  EXPECT_EQ(ReadFileBytes(path_), before);

  FieldEdits edits;
  edits[kCashField] = "2";
  Write(edits);
  EXPECT_EQ(ReadAllRows(path_).at(0).value, Utf16(R"({"company":{"name":"Студия","cash":2}})"));
  EXPECT_EQ(ReadSlot(), Values("2", "Студия", {}, {}, {}, {}));
}

TEST_F(WriteTest, LockedStoreChangesNothing) {
  MakeStore({{"slot_1", Utf16(kSave)}});
  const std::string before = ReadFileBytes(path_);
  sqlite3* game = nullptr;
  sqlite3_open(path_.c_str(), &game);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first statement and
  // leave the store free for the Write under test.
  sqlite3_exec(game, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
  FieldEdits edits;
  edits[kCashField] = "1";
  // Where the running-game check opens the store without sharing (Windows), it meets the
  // other connection first; elsewhere SQLite's lock does.
  const std::string message = FailureOf([&] { Write(edits); });
  EXPECT_TRUE(message == "The store \"" + path_ +
                             "\" is in use by another program; close the game first. Nothing "
                             "was changed.\nSQLite: BEGIN IMMEDIATE;: database is locked" ||
              message.starts_with("The game or another program holds the game's save store"))
      << message;
  sqlite3_close(game);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

// The store the game itself wrote.
class GameStoreTest : public testing::Test {
 protected:
  std::string Backups() const { return dir_.File("backups"); }
  TempDir dir_;
};

TEST_F(GameStoreTest, ReadsTheCompanysValues) {
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir_, path);
  EXPECT_EQ(
      ReadSlot(At(*path), Slot::k1).values,
      Values("110267383.736875", "Farto Games", "368794", "77", "0.63", "0.7500000000000001"));
  EXPECT_EQ(
      ReadSlot(At(*path), Slot::kAuto).values,
      Values("110474561.736875", "Farto Games", "368882", "77", "0.63", "0.7500000000000001"));
}

TEST_F(GameStoreTest, WriteWithNothingChangedLeavesTheWholeStore) {
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir_, path);
  const std::string before = ReadFileBytes(*path);
  for (const Slot slot : {Slot::k1, Slot::kAuto})
    EXPECT_EQ(WriteSlot(At(*path), slot, EditsShowing(ReadSlot(At(*path), slot).values), Backups())
                  .changes,
              std::vector<FieldChange>{});
  EXPECT_EQ(ReadFileBytes(*path), before);
}

TEST_F(GameStoreTest, WriteChangesOnlyTheGivenFields) {
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir_, path);
  const std::vector<StoreRow> before = ReadAllRows(*path);
  FieldEdits edits = EditsShowing(ReadSlot(At(*path), Slot::k1).values);
  edits[kCashField] = "999999999";
  edits[kNameField] = "Ñandú \"Best\" Games ☃";
  ASSERT_EQ(WriteSlot(At(*path), Slot::k1, edits, Backups()).changes.size(), 2U);
  EXPECT_EQ(
      ReadSlot(At(*path), Slot::k1).values,
      Values("999999999", "Ñandú \"Best\" Games ☃", "368794", "77", "0.63", "0.7500000000000001"));

  // The save, its header and the header's copy in "general" change in those two values only.
  const std::vector<StoreRow> after = ReadAllRows(*path);
  // Stops the test if a row was added or lost, since the loop pairs the rows by position and could
  // read past the end of before.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::string& key = after[i].key;
    if (key != "slot_1" && key != "1" && key != "general") {
      EXPECT_EQ(after[i].value, before[i].value) << key;
      continue;
    }
    const std::string oldText = ConvertText(*before[i].value, "UTF-16LE", "UTF-8");
    const std::string newText = ConvertText(*after[i].value, "UTF-16LE", "UTF-8");
    // The header sits in general as a JSON text inside JSON, so its quotes are escaped once more:
    // a quote within the name is \" in the save and \\\" here.
    if (key == "general") {
      EXPECT_EQ(newText,
                test::Replaced(test::Replaced(oldText, R"(\"name\":\"Farto Games\")",
                                              R"(\"name\":\"Ñandú \\\"Best\\\" Games ☃\")"),
                               R"(\"cash\":110267383.736875)", R"(\"cash\":999999999)"));
    } else {
      EXPECT_EQ(newText, test::Replaced(test::Replaced(oldText, R"("name":"Farto Games")",
                                                       R"("name":"Ñandú \"Best\" Games ☃")"),
                                        R"("cash":110267383.736875)", R"("cash":999999999)"))
          << key;
    }
  }
}

}  // namespace
}  // namespace quillmarch

namespace quillmarch {
namespace {

// A change as a line: "(none)" for a value added or removed, a long value cut at a character's
// start.
TEST(ChangeLineTest, NamesThePathAndCutsLongValuesWhole) {
  EXPECT_EQ(ChangeLine({"company.cash", "5", "7"}), "company.cash: 5 -> 7");
  EXPECT_EQ(ChangeLine({"company.staff[6]", "", "{\"name\":\"Ann\"}"}),
            "company.staff[6]: (none) -> {\"name\":\"Ann\"}");
  // The limit counts bytes, and the value has six: the quote, A, b, two for ñ, the quote. A limit
  // of 4 falls inside ñ, so the cut moves back to 3 bytes; 5 ends just after ñ; 6 holds the value
  // whole and adds no dots.
  EXPECT_EQ(ChangeLine({"company.name", "\"Ab\xc3\xb1\"", ""}, 4),
            "company.name: \"Ab... -> (none)");
  EXPECT_EQ(ChangeLine({"company.name", "\"Ab\xc3\xb1\"", "\"A\""}, 5),
            "company.name: \"Ab\xc3\xb1... -> \"A\"");
  EXPECT_EQ(ChangeLine({"company.name", "\"Ab\xc3\xb1\"", "\"A\""}, 6),
            "company.name: \"Ab\xc3\xb1\" -> \"A\"");
}

}  // namespace
}  // namespace quillmarch
