/*
 * Checks reading and writing of save slots against real SQLite files in a temporary folder. The
 * write tests follow one path: create a store, build an EditorState that points at it, fill its
 * boxes with the slot's values through ShowValues, alter a box or none, Write, and look at the
 * store again. The boxes have to be filled first, because Write takes the new text from them. Rows
 * or the raw bytes of the file are then compared, which shows what stayed untouched as well as
 * what changed. The last group repeats this on a store with known contents.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "editor/Editor.h"
#include "encoding/iconv.h"

namespace quillmarch {
namespace {

using test::FailureOf;
using test::ReadFileBytes;
using test::StateFor;
using test::TempDir;
using test::Utf16;

// The project's "name" comes before the company's, so a reader that took the first "name" in the
// text would give "Project" instead of "Studio".
const std::string kSave =
    R"({"currentRnDProject":{"name":"Project"},"company":{"name":"Studio","cash":70000,)"
    R"("fans":1250,"staff":[{"speedF":0.55,"researchF":0.5}],"researchPoints":42}})";

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The old value is copied into a string before Set runs, because setenv and unsetenv may
    // invalidate the pointer getenv returned. A variable that was not set leaves old_ empty, and
    // the destructor then unsets it again.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  // A copy would restore the variable a second time, at the end of its own life.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value)
      setenv(name_, value->c_str(), 1);
    else
      unsetenv(name_);
  }
  // Just the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// The order of the arguments is also the order of EditorState::boxes: 0 cash, 1 name, 2 fans, 3
// research points, 4 speed, 5 research.
FieldValues Values(std::optional<std::string> cash, std::optional<std::string> name,
                   std::optional<std::string> fans, std::optional<std::string> points,
                   std::optional<std::string> speed, std::optional<std::string> research) {
  return {cash, name, fans, points, speed, research};
}

const FieldValues kSaveValues = Values("70000", "Studio", "1250", "42", "0.55", "0.5");
// A slot was chosen but none of its fields was found. This differs from the std::nullopt that Read
// gives when no slot is chosen.
const FieldValues kNothingFound{};

TEST(ExpandEnvString, ExpandsSetVariablesAndKeepsUnsetReferences) {
  // Much longer than the reference it replaces, so the result cannot fit in the space of the
  // input.
  const std::string longValue(300, 'p');
  ScopedEnv set("QUILLMARCH_TEST_SET", longValue);
  ScopedEnv unset("QUILLMARCH_TEST_UNSET", std::nullopt);
  EXPECT_EQ(ExpandEnvString("%QUILLMARCH_TEST_SET%"), longValue);
  EXPECT_EQ(ExpandEnvString("a%QUILLMARCH_TEST_SET%b"), "a" + longValue + "b");
  EXPECT_EQ(ExpandEnvString("%QUILLMARCH_TEST_UNSET%\\x"), "%QUILLMARCH_TEST_UNSET%\\x");
  // A lone percent sign and an empty name are not references and stay as they are.
  EXPECT_EQ(ExpandEnvString("100%"), "100%");
  EXPECT_EQ(ExpandEnvString("%%"), "%%");
}

TEST(StoreChoice, SourcesAndSlotKeys) {
  EXPECT_EQ(StorePath(StoreSource::kOffline, "/base"),
            "/base/Game Dev Tycoon/Local Storage/file__0.localstorage");
  EXPECT_EQ(StorePath(StoreSource::kOnline, "/base"),
            "/base/Google/Chrome/User Data/Default/Local Storage/http_" QUILLMARCH_TEST_SITE_HOST
            "_0.localstorage");
  EditorState state;
  EXPECT_EQ(ChooseSource(state), StoreSource::kOffline);
  state.offline = false;
  state.online = true;
  EXPECT_EQ(ChooseSource(state), StoreSource::kOnline);
  // The online flag is still set here, which shows that the custom path takes precedence over it.
  state.myPath = true;
  EXPECT_EQ(ChooseSource(state), StoreSource::kCustomPath);

  EXPECT_EQ(ChooseSlotKey({false, false, false, false}), std::nullopt);
  EXPECT_EQ(ChooseSlotKey({false, false, true, false}), "slot_3");
  // The last checked box wins: boxes 0, 2 and 3 are checked and the result is the fourth slot, the
  // autosave. Below, boxes 0 and 1 give slot_2.
  EXPECT_EQ(ChooseSlotKey({true, false, true, true}), "slot_auto");
  EXPECT_EQ(ChooseSlotKey({true, true, false, false}), "slot_2");
}

class CommandsTest : public testing::Test {
 protected:
  void MakeStore(const std::vector<StoreRow>& rows) { CreateStore(path_, rows); }
  // Slots count from 0 here, so the default reads slot_1 and ReadSlot(1) reads slot_2.
  std::optional<FieldValues> ReadSlot(std::size_t slot = 0) { return Read(StateFor(path_, slot)); }

  // Must stay declared before path_, whose initializer uses it; members are initialized in the
  // order of their declaration.
  TempDir dir_;
  std::string path_ = dir_.File("file__0.localstorage");
};

TEST_F(CommandsTest, ReadsTheSourcesUnderTheBaseFolder) {
  ScopedEnv base("LOCALAPPDATA", dir_.path().string());
  const std::filesystem::path offline = StorePath(StoreSource::kOffline, dir_.path().string());
  const std::filesystem::path online = StorePath(StoreSource::kOnline, dir_.path().string());
  for (const auto& path : {offline, online}) {
    // SQLite creates a missing database file but not the folders above it.
    std::filesystem::create_directories(path.parent_path());
    CreateStore(path.string(), {{"slot_1", Utf16(kSave)}});
  }
  // Gives the online store a different save, so that the result tells which of the two was opened.
  // The temporary database object is destroyed at the end of this statement, before Read opens the
  // file.
  SlotUpdate(*std::make_unique<TSQLiteDatabase>(online.string()), "slot_1",
             Utf16(R"({"company":{"cash":5}})"));

  EditorState state;
  EXPECT_EQ(Read(state), kSaveValues);
  state.offline = false;
  state.online = true;
  EXPECT_EQ(Read(state), Values("5", {}, {}, {}, {}, {}));
}

TEST_F(CommandsTest, MyPathWinsOverTheCheckedSource) {
  ScopedEnv base("LOCALAPPDATA", dir_.path().string());
  MakeStore({{"slot_1", Utf16(kSave)}});
  EditorState state = StateFor(path_);
  // No store exists at the online path under this base folder, so the saved values can only have
  // come from path_.
  state.offline = false;
  state.online = true;
  EXPECT_EQ(Read(state), kSaveValues);
}

TEST_F(CommandsTest, NoSlotChosen) {
  ScopedEnv base("LOCALAPPDATA", dir_.path().string());
  EditorState state;
  // The default state has a slot checked, as the test of the two sources relies on, so the boxes
  // have to be cleared.
  state.slotBoxes = {};
  // The source's store is opened first, so a missing one is still reported.
  EXPECT_EQ(FailureOf([&] { Read(state); }),
            "Failed to open database \"" + StorePath(StoreSource::kOffline, dir_.path().string()) +
                "\" : unable to open database file");
  // With My Path nothing is opened at all.
  state.myPath = true;
  state.pathText = dir_.File("missing");
  EXPECT_EQ(Read(state), std::nullopt);
  EXPECT_EQ(Write(state), WriteResult::kNoSlot);
}

TEST_F(CommandsTest, SlotValuesBecomeTheWorkingText) {
  struct Case {
    const char* name;
    std::vector<StoreRow> rows;
    // Left empty in the cases that fail, where only the message is compared.
    std::optional<FieldValues> expected;
    std::string failure;
  };
  const std::string save1251 =
      ConvertText(R"({"company":{"name":"Студия","cash":1}})", "UTF-8", "Windows-1251");
  // Keys match loosely: "SLOT_1" and "slotX1" both count as slot_1, and the last matching row
  // supplies the values even when it is empty or NULL. Earlier matches are still converted, so an
  // odd-length one fails the whole read although a good row follows. The encoding is told from the
  // start of the text: "Ж" is U+0416, bytes 16 04 in UTF-16LE, and its nonzero second byte makes
  // the row read as 8-bit text in which no field is found.
  const std::vector<Case> cases{
      {"no rows", {{"other", Utf16(kSave)}}, kNothingFound, ""},
      {"last row wins",
       {{"slot_1", Utf16(R"({"company":{"cash":1}})")}, {"SLOT_1", Utf16(kSave)}},
       kSaveValues,
       ""},
      {"empty last row", {{"slot_1", Utf16(kSave)}, {"slotX1", std::string()}}, kNothingFound, ""},
      {"NULL last row", {{"slot_1", Utf16(kSave)}, {"slotX1", std::nullopt}}, kNothingFound, ""},
      {"8-bit Windows-1251 text",
       {{"slot_1", save1251}},
       Values("1", "Студия", {}, {}, {}, {}),
       ""},
      {"UTF-16LE starting above U+00FF reads as 8-bit",
       {{"slot_1", Utf16("Ж" + kSave)}},
       kNothingFound,
       ""},
      {"one byte", {{"slot_1", std::string("{")}}, {}, "incomplete character or shift sequence"},
      {"odd length",
       {{"slot_1", Utf16(kSave) + "x"}},
       {},
       "incomplete character or shift sequence"},
      {"odd row before a good one",
       {{"slot_1", std::string("{")}, {"SLOT_1", Utf16(kSave)}},
       {},
       "incomplete character or shift sequence"},
  };
  for (const Case& c : cases) {
    // The cases share one path, so the store of the case before has to go first.
    std::filesystem::remove(path_);
    MakeStore(c.rows);
    if (c.failure.empty())
      EXPECT_EQ(ReadSlot(), c.expected) << c.name;
    else
      EXPECT_EQ(FailureOf([&] { ReadSlot(); }), c.failure) << c.name;
  }
}

TEST_F(CommandsTest, ShowValuesKeepsBoxesOfFieldsNotFound) {
  EditorState state;
  // An empty text counts as found and is shown, as for fans. Research points and speed are
  // missing, so their boxes keep the "0" and "0.0" of a fresh state.
  ShowValues(Values("5", {}, "", {}, {}, "0.1"), state);
  EXPECT_EQ(state.boxes, (std::array<std::string, 6>{"5", "", "", "0", "0.0", "0.1"}));
}

class WriteTest : public CommandsTest {
 protected:
  // Gives the state an editor has after reading a slot. Boxes of missing fields keep their
  // defaults, which Write must then not put into the save.
  EditorState StateWithBoxes(const FieldValues& values) {
    EditorState state = StateFor(path_);
    ShowValues(values, state);
    return state;
  }
};

TEST_F(WriteTest, ChangesTheFieldsAndKeepsEveryOtherRow) {
  MakeStore({{"1", Utf16("header")}, {"slot_1", Utf16(kSave)}, {"slot_2", Utf16(kSave)}});
  EditorState state = StateWithBoxes(kSaveValues);
  // The number must be stored as typed, "-1.5e3" and not -1500, and the quotes in the name must
  // survive being escaped in the JSON and read back.
  state.boxes = {"-1.5e3", "Новая \"студия\"", "7", "8", "0.9", "1"};
  EXPECT_EQ(Write(state), WriteResult::kWritten);
  EXPECT_EQ(ReadSlot(), Values("-1.5e3", "Новая \"студия\"", "7", "8", "0.9", "1"));
  EXPECT_EQ(ReadSlot(1), kSaveValues);
  EXPECT_EQ(ReadAllRows(path_).at(0).value, Utf16("header"));
}

TEST_F(WriteTest, UnchangedBoxesLeaveTheStoreByteForByte) {
  const std::string save =
      Utf16(R"({"company":{"name":"\u00d1and\u00fa \"Q\" ☃ 😀","cash":1,"CASH":1,"fans":2}})");
  MakeStore({{"slot_1", save}});
  const std::string before = ReadFileBytes(path_);
  EXPECT_EQ(Write(StateWithBoxes(*ReadSlot())), WriteResult::kWritten);
  EXPECT_EQ(ReadAllRows(path_).at(0).value, save);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(WriteTest, BadNumberChangesNothing) {
  MakeStore({{"slot_1", Utf16(kSave)}});
  const std::string before = ReadFileBytes(path_);
  // None of these is a JSON number: a trailing letter, no digits, a leading zero, and a point with
  // no digit after it.
  for (const char* bad : {"12a", "", "01", "1."}) {
    EditorState state = StateWithBoxes(kSaveValues);
    // A valid change beside the bad one: the file must stay the same, so the numbers have to be
    // checked before anything is stored.
    state.boxes[1] = "Changed name";
    state.boxes[2] = bad;
    EXPECT_EQ(FailureOf([&] { Write(state); }),
              std::string("Not a number for fans: \"") + bad + "\"");
    EXPECT_EQ(ReadFileBytes(path_), before) << bad;
  }
}

TEST_F(WriteTest, OnlyFieldsThatWillBeReplacedAreChecked) {
  // The xx is not a number, but its box still holds the same text, so the field is not replaced
  // and not checked. Only cash changes.
  MakeStore({{"slot_1", Utf16(R"({"company":{"cash":1,"fans":xx}})")}});
  EditorState state = StateWithBoxes(*ReadSlot());
  state.boxes[0] = "2";
  state.boxes[3] = "not checked: research points are not in this save";
  EXPECT_EQ(Write(state), WriteResult::kWritten);
  EXPECT_EQ(ReadSlot(), Values("2", {}, "xx", {}, {}, {}));
}

TEST_F(WriteTest, SlotWithoutCashIsLeftAlone) {
  // Cash is what makes a slot writable: without it the changed fans box is ignored and the row
  // keeps its bytes.
  const std::string save = Utf16(R"({"company":{"name":"N","fans":1}})");
  MakeStore({{"slot_1", save}});
  EditorState state = StateWithBoxes(*ReadSlot());
  state.boxes[2] = "99";
  EXPECT_EQ(Write(state), WriteResult::kNothingToWrite);
  EXPECT_EQ(ReadAllRows(path_).at(0).value, save);

  std::filesystem::remove(path_);
  // With no matching row the result is the same, and Write must not insert one.
  MakeStore({});
  EXPECT_EQ(Write(state), WriteResult::kNothingToWrite);
  EXPECT_TRUE(ReadAllRows(path_).empty());
}

TEST_F(WriteTest, EveryMatchingRowGetsTheTextOfTheLastOne) {
  // The new text is built from the last row and stored in both, so the first row's own save, with
  // cash 1, is replaced as a whole.
  MakeStore({{"slot_1", Utf16(R"({"company":{"cash":1}})")}, {"Slot_1", Utf16(kSave)}});
  EditorState state = StateWithBoxes(kSaveValues);
  state.boxes[0] = "5";
  EXPECT_EQ(Write(state), WriteResult::kWritten);
  const std::vector<StoreRow> rows = ReadAllRows(path_);
  EXPECT_EQ(rows.at(0).value, rows.at(1).value);
  EXPECT_EQ(ReadSlot(), Values("5", "Studio", "1250", "42", "0.55", "0.5"));
}

TEST_F(WriteTest, EightBitSlotIsStoredAsUtf16) {
  const std::string text = R"({"company":{"name":"Студия","cash":1}})";
  // The conversion takes place although no box changed, so an 8-bit row does not keep its bytes as
  // an unchanged UTF-16 row does.
  MakeStore({{"slot_1", ConvertText(text, "UTF-8", "Windows-1251")}});
  EXPECT_EQ(Write(StateWithBoxes(*ReadSlot())), WriteResult::kWritten);
  EXPECT_EQ(ReadAllRows(path_).at(0).value, Utf16(text));
  EXPECT_EQ(ReadSlot(), Values("1", "Студия", {}, {}, {}, {}));
}

TEST_F(WriteTest, LockedStoreChangesNothing) {
  MakeStore({{"slot_1", Utf16(kSave)}});
  const std::string before = ReadFileBytes(path_);
  sqlite3* game = nullptr;
  sqlite3_open(path_.c_str(), &game);
  // Takes the write lock on a second connection while readers are still let in. Write can
  // therefore read the slot and fails at its UPDATE, the statement the message quotes.
  sqlite3_exec(game, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
  EditorState state = StateWithBoxes(kSaveValues);
  state.boxes[0] = "1";
  EXPECT_EQ(
      FailureOf([&] { Write(state); }),
      "Error executing SQL statement \"" + SlotUpdateText("slot_1") + "\" : database is locked");
  // Closing the connection rolls back its open transaction and releases the lock.
  sqlite3_close(game);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

// The store the game itself wrote.
class GameStoreTest : public testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(GameStoreTest, ReadsTheCompanysValues) {
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir_, path);
  // The values are compared as text. "0.7500000000000001" and the six decimals of cash would be at
  // risk if they passed through a double and were formatted again.
  EXPECT_EQ(Read(StateFor(*path, 0)), Values("110267383.736875", "Farto Games", "368794", "77",
                                             "0.63", "0.7500000000000001"));
  EXPECT_EQ(Read(StateFor(*path, 3)), Values("110474561.736875", "Farto Games", "368882", "77",
                                             "0.63", "0.7500000000000001"));
}

TEST_F(GameStoreTest, WriteWithNothingChangedLeavesTheWholeStore) {
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir_, path);
  const std::string before = ReadFileBytes(*path);
  for (std::size_t slot = 0; slot < 4; ++slot) {
    EditorState state = StateFor(*path, slot);
    if (const std::optional<FieldValues> values = Read(state)) ShowValues(*values, state);
    // The result is not checked, because a slot with nothing to write is as good here as a written
    // one; the bytes of the file decide.
    Write(state);
  }
  EXPECT_EQ(ReadFileBytes(*path), before);
}

TEST_F(GameStoreTest, WriteChangesOnlyTheGivenFields) {
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir_, path);
  const std::vector<StoreRow> before = ReadAllRows(*path);
  EditorState state = StateFor(*path, 0);
  ShowValues(*Read(state), state);
  state.boxes[0] = "999999999";
  state.boxes[1] = "Ñandú \"Best\" Games ☃";
  ASSERT_EQ(Write(state), WriteResult::kWritten);
  EXPECT_EQ(Read(state), Values("999999999", "Ñandú \"Best\" Games ☃", "368794", "77", "0.63",
                                "0.7500000000000001"));

  const std::vector<StoreRow> after = ReadAllRows(*path);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i].key == "slot_1") {
      // Both texts are brought to UTF-8 so that the expected one can be made by plain replacement
      // in the old one. Anything else Write altered in the save, such as spacing, key order or
      // another number, then shows as a difference.
      const std::string oldText = ConvertText(*before[i].value, "UTF-16LE", "UTF-8");
      const std::string newText = ConvertText(*after[i].value, "UTF-16LE", "UTF-8");
      std::string expected = oldText;
      // The lengths are those of the searched texts: "name":"Farto Games" has 6 + 1 + 13 = 20
      // characters and "cash":110267383.736875 has 6 + 1 + 16 = 23. If a text is not found,
      // replace throws on npos.
      expected.replace(expected.find("\"name\":\"Farto Games\""), 20,
                       R"("name":"Ñandú \"Best\" Games ☃")");
      expected.replace(expected.find("\"cash\":110267383.736875"), 23, "\"cash\":999999999");
      EXPECT_EQ(newText, expected);
    } else {
      EXPECT_EQ(after[i].value, before[i].value) << after[i].key;
    }
  }
}

}  // namespace
}  // namespace quillmarch
