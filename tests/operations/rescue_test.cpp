// A slot the game refuses, rescued from the copies this machine keeps, and mended where a fault
// has one sound answer.
#include <gtest/gtest.h>

#include "SteamTree.h"
#include "operations/ReadSlot.h"
#include "operations/Rescue.h"
#include "operations/Restore.h"
#include "operations/SlotCopies.h"
#include "save/LoadCheck.h"
#include "save/SlotHeader.h"
#include "system/Files.h"

namespace quillmarch::test {
namespace {

std::string SaveOf(std::string_view uid, std::string_view cash, std::string_view extra = "") {
  return Loadable(R"({"slot":1,"company":{"uid":")" + std::string(uid) +
                  R"(","name":"Studio","cash":)" + std::string(cash) + std::string(extra) + "}}");
}

std::string HeaderDated(std::string_view date, std::string_view cash = "70000") {
  return Replaced(Header(date), "\"cash\":70000", "\"cash\":" + std::string(cash));
}

// The source names in the order listed, and the one taken.
std::string Listed(const RescueResult& result) {
  std::string names;
  for (const RescueSource& source : result.sources)
    names += (names.empty() ? "" : " ") + source.name + (source.Loads() ? "" : "!");
  return names;
}

std::string CloudText(const SteamTree& tree, std::string_view name) {
  return *ReadWholeFile(CloudFile(*tree.Location().cloudFolder, name));
}

// What a rescue takes, by the copies there are: the newest that loads of the slot's company;
// the copy the game loads where it loads already; another company's autosave or snapshot never.
struct ChoiceCase {
  const char* name;
  std::vector<StoreRow> rows;         // beside a damaged cloud save of slot 1
  const char* listed;                 // the sources, newest first ("!" does not load)
  std::optional<std::string> chosen;  // none: no copy loads
};

class RescueChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(RescueChoice, TakesTheNewestCopyThatLoads) {
  const ChoiceCase& c = GetParam();
  const SteamTree tree(c.rows, {{"slot_1", R"({"company":{"uid":"u1","cash":)"},
                                {"general", General(HeaderDated("2024-06-18T04:00:00.000Z"), 9)}});
  const RescueResult dry = RescueSlot(
      tree.Location(), {Slot::k1, std::nullopt, false, WriteMode::kDryRun}, tree.Backups());
  EXPECT_EQ(Listed(dry), c.listed);
  ASSERT_EQ(dry.chosen.has_value(), c.chosen.has_value());
  if (c.chosen) {
    EXPECT_EQ(dry.sources[*dry.chosen].name, *c.chosen);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RescueChoice,
    testing::Values(
        ChoiceCase{"TheStoresCopy",
                   {{"slot_1", Utf16(SaveOf("u1", "5"))},
                    {"general", Utf16(General(HeaderDated(kDate, "5"), 8))}},
                   "cloud! store",
                   "store"},
        ChoiceCase{"ANewerAutosaveOfTheCompany",
                   {{"slot_1", Utf16(SaveOf("u1", "5"))},
                    {"general", Utf16(General(HeaderDated(kDate, "5"), 8))},
                    {"slot_auto", Utf16(SaveOf("u1", "6"))},
                    {"auto", Utf16(HeaderDated("2024-06-18T03:59:00.000Z", "6"))}},
                   "cloud! auto store",
                   "auto"},
        ChoiceCase{"AnotherCompanysAutosaveIsNoCopy",
                   {{"slot_1", Utf16(SaveOf("u1", "5"))},
                    {"general", Utf16(General(HeaderDated(kDate, "5"), 8))},
                    {"slot_auto", Utf16(SaveOf("u2", "6"))},
                    {"auto", Utf16(HeaderDated("2024-06-18T03:59:00.000Z", "6"))}},
                   "cloud! store",
                   "store"},
        ChoiceCase{"ASnapshotWhereTheStoresIsDamagedToo",
                   {{"slot_1", Utf16("{")},
                    {"slot_1L2", Utf16(SaveOf("u1", "2"))},
                    {"1L2", Utf16(HeaderDated("2024-06-01T00:00:00.000Z", "2"))},
                    // Where no copy of the slot tells its uid, the load screen's name does.
                    {"slot_1L3", Utf16(Replaced(SaveOf("u9", "3"), "Studio", "Other"))}},
                   "cloud! L2 store!",
                   "L2"},
        ChoiceCase{"NothingLoads", {{"slot_1", Utf16("{")}}, "cloud! store!", std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& param) { return std::string(param.param.name); });

// The copy taken goes with its header into every copy the game reads, the snapshots stay, and
// restore puts the slot back as the game left it.
TEST(Rescue, PutsTheCopyIntoEveryCopyAndRestoreUndoesIt) {
  const std::string damaged = R"({"company":{"uid":"u1","cash":)";
  const SteamTree tree(
      {{"slot_1", Utf16(SaveOf("u1", "5"))},
       {"general", Utf16(General(HeaderDated(kDate, "5"), 8))},
       {"slot_1L1", Utf16(SaveOf("u1", "1"))}},
      {{"slot_1", damaged}, {"general", General(HeaderDated("2024-06-18T04:00:00.000Z"), 9)}});
  const std::string general = CloudFile(*tree.Location().cloudFolder, kGeneralKey);
  const std::string generalBefore = *ReadWholeFile(general);
  const auto before = tree.Files();
  const RescueResult dry = RescueSlot(
      tree.Location(), {Slot::k1, std::nullopt, false, WriteMode::kDryRun}, tree.Backups());
  EXPECT_FALSE(dry.changes.has_value());  // the copy the game loads is no JSON to compare with
  EXPECT_EQ(tree.Files(), before);

  const RescueResult rescued = RescueSlot(tree.Location(), {Slot::k1}, tree.Backups());
  ASSERT_TRUE(rescued.backup);
  EXPECT_EQ(CloudText(tree, "slot_1"), SaveOf("u1", "5"));
  EXPECT_EQ(ReadSlot(tree.Location(), Slot::k1).values[kCashField], "5");
  {
    Store store = OpenStoreToRead(tree.Location().storePath);
    const SlotCopies copies(store, tree.Location(), Slot::k1);
    EXPECT_FALSE(copies.CopiesDisagree());
    EXPECT_EQ(ReadHeaderFacts(*copies.CloudHeader()).cash, "5");
    EXPECT_EQ(SlotCopies(store, tree.Location(), SlotEntry{Slot::k1, 1}).LoadedSaveUtf8(),
              SaveOf("u1", "1"));
  }
  RestoreBackup(tree.Backups(), {rescued.backup->id, false});
  EXPECT_EQ(CloudText(tree, "slot_1"), damaged);
  EXPECT_EQ(*ReadWholeFile(general), generalBefore);
}

// --mend takes out what has one sound answer, and leaves alone (and refuses) what has none.
struct MendCase {
  const char* name;
  std::string save;
  std::vector<std::string> mends;  // each mend's path
  std::vector<std::string> leftAlone;
  std::optional<std::string> mended;  // the save once mended; none: refused
};

class RescueMend : public testing::TestWithParam<MendCase> {};

TEST_P(RescueMend, MendsWhatHasOneSoundAnswer) {
  const MendCase& c = GetParam();
  const SteamTree tree({{"slot_1", Utf16(c.save)}}, {});
  const auto before = tree.Files();
  const RescueRequest request{Slot::k1, std::nullopt, true, WriteMode::kWrite};
  if (!c.mended) {
    EXPECT_THROW(RescueSlot(tree.Location(), request, tree.Backups()), Failure);
    EXPECT_EQ(tree.Files(), before);
    return;
  }
  const RescueResult rescued = RescueSlot(tree.Location(), request, tree.Backups());
  std::vector<std::string> paths;
  for (const std::string& mend : rescued.mends) paths.push_back(mend.substr(0, mend.find(": ")));
  EXPECT_EQ(paths, c.mends);
  EXPECT_EQ(rescued.leftAlone, c.leftAlone);
  EXPECT_EQ(ReadSlotText(tree.Location(), Slot::k1).save, *c.mended);
  EXPECT_FALSE(HasErrors(CheckSave(*c.mended)));
}

const std::string kTopics = R"(,"topics":[{"id":"Elves"},{"id":"Fantasy"},"Sci-Fi"])";

INSTANTIATE_TEST_SUITE_P(
    Cases, RescueMend,
    testing::Values(
        MendCase{"UnknownTopicsAndOnesNoObject",
                 SaveOf("u1", "5", kTopics),
                 {"company.topics[0]", "company.topics[2]"},
                 {},
                 SaveOf("u1", "5", R"(,"topics":[{"id":"Fantasy"}])")},
        MendCase{"AListThatIsNoArray",
                 Replaced(SaveOf("u1", "5"), R"("notifications":[])", R"("notifications":{})"),
                 {"company.notifications"},
                 {},
                 Replaced(SaveOf("u1", "5"), R"("notifications":{})", R"("notifications":[])")},
        MendCase{"NoSoundAnswerForAnUnknownGenre",
                 SaveOf("u1", "5", R"(,"gameLog":[{"genre":"Puzzle"}])"),
                 {},
                 {"company.gameLog[0].genre: \"Puzzle\" is no genre the game knows: the game "
                  "likely fails in play"},
                 std::nullopt},
        MendCase{"NoJsonIsNeverGuessedAt", R"({"company":{"cash":1,)", {}, {}, std::nullopt}),
    [](const testing::TestParamInfo<MendCase>& param) { return std::string(param.param.name); });

// A copy named that the game would not load is refused, naming what --mend would do; one of a
// newer game is refused in its own words; a name that is no copy lists the copies.
TEST(Rescue, RefusesACopyTheGameWouldNotLoad) {
  const SteamTree tree(
      {{"slot_1", Utf16(SaveOf("u1", "5", kTopics))},
       {"slot_1L1", Utf16(Replaced(SaveOf("u1", "1"), "\"version\":8", "\"version\":9"))}},
      {});
  const auto before = tree.Files();
  const auto refusal = [&](std::optional<std::string> from) {
    return FailureOf([&] { RescueSlot(tree.Location(), {Slot::k1, from}, tree.Backups()); });
  };
  EXPECT_EQ(refusal("store"),
            "The copy store of slot 1 is damaged: company.topics[0]: \"Elves\" is no topic the "
            "game knows: the game keeps an empty entry in its place and likely fails in play; "
            "the game would not load it: add --mend to mend it. Nothing was changed.");
  EXPECT_EQ(refusal("L1"),
            "The copy L1 was written by a newer version of the game: save format 9; this editor "
            "knows formats 1 to 8, so it changes nothing in it. Nothing was changed.");
  EXPECT_EQ(refusal("L2"),
            "Slot 1 has no copy \"L2\": its copies are store, L1. Nothing was changed.");
  const RescueResult none = RescueSlot(tree.Location(), {Slot::k1}, tree.Backups());
  EXPECT_FALSE(none.chosen);
  EXPECT_EQ(NoCopyLoads(none, Slot::k1),
            "No copy of slot 1 would load; rescue --mend would mend the copy the game loads: 2 "
            "faults");
  EXPECT_EQ(tree.Files(), before);
}

}  // namespace
}  // namespace quillmarch::test
