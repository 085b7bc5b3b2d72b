/*
 * Checks how a save moves between slots and through an export file. The first tests cover the
 * parts: renaming the slot inside a save, building a header from a save, and putting a header into
 * the text that holds the headers of the slots. The later ones write a sample slot with
 * ExportText, alter the file text where needed, and read it back with ReadExport, which either
 * gives the slot with notes on what it found or refuses with a message naming the file.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "save/SaveText.h"
#include "save/SlotExport.h"
#include "save/SlotHeader.h"
#include "save/SlotMove.h"

namespace quillmarch {
namespace {

using test::FailureOf;

struct InSlotCase {
  const char* name;
  const char* before;
  const char* after;  // in slot 4
  friend void PrintTo(const InSlotCase& c, std::ostream* os) { *os << c.name; }
};

class InSlotTest : public testing::TestWithParam<InSlotCase> {};

// The save's own slot and its company's name the new slot, in the form each has; nothing
// else changes, a `slot` of a staff member or of another object least of all.
TEST_P(InSlotTest, NamesTheNewSlotInItsOwnForm) {
  EXPECT_EQ(InSlot(GetParam().before, Slot::k4), GetParam().after);
  std::string inPlace = GetParam().before;
  PutInSlot(inPlace, Slot::k4);
  EXPECT_EQ(inPlace, GetParam().after);
}

// A number stays a number and a text stays a text, while null, which has neither form, becomes the
// text "4". Of two slot members the last is set and the first left alone, and a save without one
// gets none added.
INSTANTIATE_TEST_SUITE_P(
    Cases, InSlotTest,
    testing::Values(
        InSlotCase{
            "GameSave",
            R"({"slot":1,"company":{"uid":"u1","slot":1,"staff":[{"slot":1}]},"x":{"slot":1}})",
            R"({"slot":4,"company":{"uid":"u1","slot":4,"staff":[{"slot":1}]},"x":{"slot":1}})"},
        InSlotCase{"ImportedSave", R"({"slot":"2","company":{"slot":"2"}})",
                   R"({"slot":"4","company":{"slot":"4"}})"},
        InSlotCase{"Header", R"({"name":"Studio","slot":1,"cash":5})",
                   R"({"name":"Studio","slot":4,"cash":5})"},
        InSlotCase{"NoSlotMembers", R"({"company":{"name":"x"}})", R"({"company":{"name":"x"}})"},
        InSlotCase{"RepeatedMemberTheLastCounts", R"({"slot":1,"slot":2})",
                   R"({"slot":1,"slot":4})"},
        InSlotCase{"NullBecomesAName", R"({"slot":null})", R"({"slot":"4"})"}),
    [](const testing::TestParamInfo<InSlotCase>& p) { return std::string(p.param.name); });

TEST(InSlot, RefusesTheAutosaveAndTextThatIsNoObject) {
  EXPECT_EQ(FailureOf([] { InSlot(R"({"slot":1})", Slot::kAuto); }),
            "A save goes into slot 1 to 5: the autosave is the game's own");
  EXPECT_EQ(FailureOf([] { InSlot("[1]", Slot::k2); }),
            "The save is not the JSON object the game writes");
}

TEST(HeaderForSave, TheLoadScreensValuesFromTheSave) {
  // Values are copied as written: 1e3 does not become 1000, and the quotes in the name stay
  // escaped. The save lists no mods, which gives an empty list; the date is the second argument,
  // and slot is not carried over.
  EXPECT_EQ(HeaderForSave(R"({"slot":1,"company":{"name":"A \"B\"","cash":1e3,"fans":7,)"
                          R"("currentWeek":12.5}})",
                          "2026-12-16T10:00:00.000Z"),
            R"({"name":"A \"B\"","cash":1e3,"fans":7,"currentWeek":12.5,"mods":[],)"
            R"("date":"2026-12-16T10:00:00.000Z"})");
}

TEST(CompanyUid, AsWrittenOrNone) {
  EXPECT_EQ(CompanyUid(R"({"company":{"uid":"a1b2"}})"), "a1b2");
  EXPECT_EQ(CompanyUid(R"({"company":{"name":"x"}})"), std::nullopt);
  // Text that is not JSON gives no uid instead of a failure, the same answer as for a company
  // without one.
  EXPECT_EQ(CompanyUid("not json"), std::nullopt);
}

TEST(GeneralWithHeader, SetsAddsAndEmptiesAHeaderAsTheGameDoes) {
  // Each header lies in this object as a string of JSON text, so its quotes are escaped once more.
  // The key is the slot's number, followed for a snapshot by L and the snapshot's number.
  const std::string general = R"({"version":3,"1":"{\"name\":\"A\"}","2L1":"x"})";
  EXPECT_EQ(GeneralWithHeader(general, Slot::k1, R"({"name":"B"})"),
            R"({"version":3,"1":"{\"name\":\"B\"}","2L1":"x"})");
  // Emptying an entry sets it to null and keeps its key, where removing the member would drop it.
  EXPECT_EQ(GeneralWithHeader(general, SlotEntry{Slot::k2, 1}, std::nullopt),
            R"({"version":3,"1":"{\"name\":\"A\"}","2L1":null})");
  EXPECT_EQ(GeneralWithHeader(general, SlotEntry{Slot::k3, 2}, "{}"),
            R"({"version":3,"1":"{\"name\":\"A\"}","2L1":"x","3L2":"{}"})");
  EXPECT_EQ(GeneralWithHeader(general, Slot::k4, std::nullopt), std::nullopt);  // nothing there
  // Putting in the header already there changes nothing, and the empty result says so; text that
  // is no object gives the same answer.
  EXPECT_EQ(GeneralWithHeader(general, Slot::k1, R"({"name":"A"})"), std::nullopt);
  EXPECT_EQ(GeneralWithHeader("[]", Slot::k1, "{}"), std::nullopt);
}

// A slot with a main save and one snapshot. Index 1 of snapshots is the one called 2L2, and it has
// no header, which earns a note on reading. Both saves carry the uid "u", since ReadExport refuses
// a snapshot of another company.
SlotExport Sample() {
  SlotExport slot;
  slot.slot = Slot::k2;
  // Texts with escapes and a number form that writing anew would change, and a space.
  slot.main = {
      R"({"name":"Ståle \"Games\"","slot":2, "cash":1e5})",
      test::Loadable(R"({"slot":2,"company":{"uid":"u","name":"Ståle \"Games\"","cash":1e5}})")};
  slot.snapshots[1] = SaveWithHeader{std::nullopt, R"({"slot":2,"company":{"uid":"u"}})"};
  return slot;
}

TEST(SlotExport, ReadingTheFileGivesEveryTextBackByteForByte) {
  const SlotExport written = Sample();
  const std::string file = ExportText(written);
  const SlotExport read = ReadExport(file, "s.gdtsave");
  EXPECT_EQ(read.slot, Slot::k2);
  // Taken in the form the game writes, without the space, and saying so.
  EXPECT_EQ(read.main.header, R"({"name":"Ståle \"Games\"","slot":2,"cash":1e5})");
  // The single space before "cash" in the header is enough to set this, even though the save comes
  // back unchanged.
  EXPECT_TRUE(read.compacted);
  EXPECT_EQ(read.main.save, written.main.save);
  EXPECT_FALSE(read.snapshots[0]);
  ASSERT_TRUE(read.snapshots[1]);
  EXPECT_EQ(read.snapshots[1]->save, written.snapshots[1]->save);
  EXPECT_FALSE(read.snapshots[1]->header);
  EXPECT_EQ(read.notes, std::vector<std::string>{
                            "The snapshot 2L2 comes without a header: it is imported without one, "
                            "as the game's own sharing takes a snapshot."});
}

// A header that lags its save, or names the company saved before, is the game's own doing (its
// autosave's header lags): it is taken as it is, as copy moves it, with a note of each.
TEST(SlotExport, AHeaderAsTheGameLeftItIsTakenWithANote) {
  // Both swaps aim at the header: there slot follows the name directly, and there a space stands
  // before "cash".
  const std::string file =
      test::Replaced(test::Replaced(ExportText(Sample()), R"({"name":"Ståle \"Games\"","slot":2)",
                                    R"({"name":"Other","slot":2)"),
                     R"("slot":2, "cash":1e5})", R"("slot":2, "cash":99})");
  const SlotExport read = ReadExport(file, "s.gdtsave");
  const std::string asLeft =
      ": it is taken as the game left it, and the game writes it anew when it next saves the "
      "slot.";
  // Asserted because the lines below index into the list. It is a lower bound, as the snapshot
  // without a header brings a note of its own.
  ASSERT_GE(read.notes.size(), 2U);
  EXPECT_EQ(read.notes[0],
            "The header of slot 2 names another company (\"Other\") than its "
            "save (\"Ståle \"Games\"\")" +
                asLeft);
  EXPECT_EQ(read.notes[1], "The header of slot 2 shows cash 99, its save 1e5" + asLeft);
  EXPECT_EQ(read.main.header, R"({"name":"Other","slot":2,"cash":99})");
}

// A save indented by hand, with CRLF line ends, is read by its structure: the company's name
// is the company's, not the R&D project's that comes first.
TEST(SlotExport, AnIndentedSaveIsTakenCompact) {
  SlotExport slot = Sample();
  // With the sample's header kept, its space would set compacted by itself, and the check below
  // would say nothing about the save.
  slot.main.header = std::nullopt;
  // The lists the game's load needs, on one line of their own.
  const std::string lists = test::Loadable(R"({"company":{}})").substr(12);
  // The 12 characters skipped above are {"company":{ and the members are taken up to the first },
  // so this holds only while none of them contains an object.
  const std::string members = lists.substr(0, lists.find('}'));
  slot.main.save =
      "{\r\n  \"version\": 8,\r\n"
      "  \"currentRnDProject\": { \"name\": \"License Game Engines\" },\r\n"
      "  \"company\": {\r\n    \"uid\": \"u\",\r\n    \"name\": \"Indented Co\",\r\n"
      "    \"cash\": 5,\r\n    \"fans\": 2,\r\n    " +
      members + "\r\n  }\r\n}\r\n";
  const SlotExport read = ReadExport(ExportText(slot), "s.gdtsave");
  EXPECT_TRUE(read.compacted);
  EXPECT_EQ(
      read.main.save,
      R"({"version":8,"currentRnDProject":{"name":"License Game Engines"},"company":{"uid":"u",)"
      R"("name":"Indented Co","cash":5,"fans":2,)" +
          members + "}}");
  EXPECT_EQ(ScanFields({read.main.save, TextEncoding::kUtf8})[kNameField], "Indented Co");
}

TEST(SlotExport, RefusesASaveThatIsNotJson) {
  SlotExport slot = Sample();
  // One x after a complete object: the text must be JSON to its last byte, and ExportText refuses
  // it before a file comes of it.
  slot.main.save = R"({"company":{}})"
                   "x";
  EXPECT_EQ(FailureOf([&] { ExportText(slot); }),
            "Cannot export slot 2: its save is not JSON text");
}

struct RefusalCase {
  const char* name;
  std::string text;
  const char* why;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class ReadExportTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(ReadExportTest, RefusesNamingWhatIsWrong) {
  EXPECT_EQ(FailureOf([] { ReadExport(GetParam().text, "f.gdtsave"); }),
            "The file \"f.gdtsave\" " + std::string(GetParam().why));
}

// Made before main runs, as a constant at namespace scope, so an exception from ExportText here
// would end the program before any test.
const std::string kGood = ExportText(Sample());

// The rows go from the outer form inward: JSON text, format, version, save, company and snapshots,
// then mostly values. The swaps carry enough context to pick the right "cash": in the header slot
// and a space come before it, in the save the name does. 1e999 is a valid JSON number but
// overflows a double to infinity, hence the range message and not the one for a value that is no
// number. In the last row the snapshot's uid becomes "v" while the save keeps "u".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadExportTest,
    testing::Values(
        RefusalCase{"Cut", kGood.substr(0, kGood.size() / 2), "is damaged: it is not JSON text"},
        RefusalCase{"OneByteMore", kGood + "}", "is damaged: it is not JSON text"},
        RefusalCase{"ForeignJson", R"({"slot":1,"company":{}})",
                    "is not a Game Dev Tycoon slot exported by Quillmarch"},
        RefusalCase{"NewerVersion", test::Replaced(kGood, R"("version":1)", R"("version":2)"),
                    "is of an export format version this Quillmarch does not know (2)"},
        RefusalCase{"NoSave",
                    R"({"format":"quillmarch-slot","version":1,"slot":"1","header":null})",
                    "holds no save for slot 1"},
        RefusalCase{"SaveWithoutCompany",
                    R"({"format":"quillmarch-slot","version":1,"slot":"1","save":{"a":1}})",
                    "holds a save for slot 1 that is no Game Dev Tycoon save (it has no company)"},
        RefusalCase{"SnapshotOfAnotherSlot", test::Replaced(kGood, R"("2L2":)", R"("3L2":)"),
                    "holds a snapshot \"3L2\" that is not one of slot 2"},
        // Files the game could not load as a Write would leave them.
        RefusalCase{"CashInTheSaveIsNoNumber",
                    test::Replaced(kGood, R"("name":"Ståle \"Games\"","cash":1e5)",
                                   R"("name":"Ståle \"Games\"","cash":"lots")"),
                    "holds a save for slot 2 whose cash is \"lots\", not a number"},
        RefusalCase{"CashInTheHeaderIsNoNumber",
                    test::Replaced(kGood, R"("slot":2, "cash":1e5)", R"("slot":2, "cash":"lots")"),
                    "holds a header for slot 2 whose cash is \"lots\", not a number"},
        RefusalCase{"CashTheGameReadsAsInfinity",
                    test::Replaced(kGood, R"("uid":"u","name":"Ståle \"Games\"","cash":1e5)",
                                   R"("uid":"u","name":"Ståle \"Games\"","cash":1e999)"),
                    "holds a save for slot 2 that the game cannot load: Out of range for cash: "
                    "\"1e999\" is beyond ±1.7976931348623157e308, the largest number the game "
                    "holds"},
        RefusalCase{"SnapshotOfAnotherCompany",
                    test::Replaced(kGood, R"({"slot":2,"company":{"uid":"u"}})",
                                   R"({"slot":2,"company":{"uid":"v"}})"),
                    "holds a snapshot 2L2 of another company than its save"}),
    [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quillmarch
