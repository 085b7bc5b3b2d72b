#include <gtest/gtest.h>

#include "TestSupport.h"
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
}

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
  EXPECT_EQ(HeaderForSave(R"({"slot":1,"company":{"name":"A \"B\"","cash":1e3,"fans":7,)"
                          R"("currentWeek":12.5}})",
                          "2026-12-16T10:00:00.000Z"),
            R"({"name":"A \"B\"","cash":1e3,"fans":7,"currentWeek":12.5,"mods":[],)"
            R"("date":"2026-12-16T10:00:00.000Z"})");
}

TEST(CompanyUid, AsWrittenOrNone) {
  EXPECT_EQ(CompanyUid(R"({"company":{"uid":"a1b2"}})"), "a1b2");
  EXPECT_EQ(CompanyUid(R"({"company":{"name":"x"}})"), std::nullopt);
  EXPECT_EQ(CompanyUid("not json"), std::nullopt);
}

TEST(GeneralWithHeader, SetsAddsAndEmptiesAHeaderAsTheGameDoes) {
  const std::string general = R"({"version":3,"1":"{\"name\":\"A\"}","2L1":"x"})";
  EXPECT_EQ(GeneralWithHeader(general, Slot::k1, R"({"name":"B"})"),
            R"({"version":3,"1":"{\"name\":\"B\"}","2L1":"x"})");
  EXPECT_EQ(GeneralWithHeader(general, SlotEntry{Slot::k2, 1}, std::nullopt),
            R"({"version":3,"1":"{\"name\":\"A\"}","2L1":null})");
  EXPECT_EQ(GeneralWithHeader(general, SlotEntry{Slot::k3, 2}, "{}"),
            R"({"version":3,"1":"{\"name\":\"A\"}","2L1":"x","3L2":"{}"})");
  EXPECT_EQ(GeneralWithHeader(general, Slot::k4, std::nullopt), std::nullopt);  // nothing there
  EXPECT_EQ(GeneralWithHeader(general, Slot::k1, R"({"name":"A"})"), std::nullopt);
  EXPECT_EQ(GeneralWithHeader("[]", Slot::k1, "{}"), std::nullopt);
}

SlotExport Sample() {
  SlotExport slot;
  slot.slot = Slot::k2;
  // Texts as the game stores them, with spacing and escapes that writing anew would change.
  slot.main = {R"({"name":"Ståle \"Games\"","slot":2, "cash":1e5})",
               R"({"slot":2,"company":{"uid":"u","name":"Ståle \"Games\"","cash":1e5}})"};
  slot.snapshots[1] = SaveWithHeader{std::nullopt, R"({"slot":2,"company":{"uid":"u"}})"};
  return slot;
}

TEST(SlotExport, ReadingTheFileGivesEveryTextBackByteForByte) {
  const SlotExport written = Sample();
  const std::string file = ExportText(written);
  const SlotExport read = ReadExport(file, "s.gdtsave");
  EXPECT_EQ(read.slot, Slot::k2);
  EXPECT_EQ(read.main.header, written.main.header);
  EXPECT_EQ(read.main.save, written.main.save);
  EXPECT_FALSE(read.snapshots[0]);
  ASSERT_TRUE(read.snapshots[1]);
  EXPECT_EQ(read.snapshots[1]->save, written.snapshots[1]->save);
  EXPECT_FALSE(read.snapshots[1]->header);
}

TEST(SlotExport, RefusesASaveThatIsNotJson) {
  SlotExport slot = Sample();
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
            "The file \"f.gdtsave\" " + std::string(GetParam().why) + ": nothing was changed");
}

const std::string kGood = ExportText(Sample());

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
                    "holds a snapshot \"3L2\" that is not one of slot 2"}),
    [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quillmarch
