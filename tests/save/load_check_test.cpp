#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "encoding/Utf8.h"
#include "save/Catalogues.h"
#include "save/LoadCheck.h"
#include "save/StoredValue.h"
#include "store/Store.h"

namespace quillmarch {
namespace {

using Severity = LoadFinding::Severity;

}  // namespace

void PrintTo(const LoadFinding& finding, std::ostream* os) {
  *os << (finding.severity == Severity::kError ? "error " : "warning ") << finding.path << ": "
      << finding.message;
}

namespace {

// The smallest save the game loads: a level-2 office of two, each list with a known id.
const std::string kSave =
    R"({"version":8,"company":{"name":"Co","currentLevel":2,"mods":[],)"
    R"("notifications":[],"activeNotifications":[],)"
    R"("licencedPlatforms":[{"id":"PC"},{"id":"own","isCustom":true}],)"
    R"("availablePlatforms":[{"id":"G64"}],)"
    R"("staff":[{"id":0,"slot":0},{"id":"b","slot":4}],"topics":[{"id":"Fantasy"}],)"
    R"("availableResearch":["New Topic"],"researchCompleted":["Custom Engine","Grid"],)"
    R"("engines":[{"id":1,"parts":[{"id":"Text Based"}]}],"engineParts":[{"id":"Savegame"}],)"
    R"("features":[{"id":"Savegame","experience":0}],"specialItems":[],)"
    R"("gameLog":[{"title":"G","genre":"RPG","secondGenre":null,"topic":"Fantasy",)"
    R"("platforms":[{"id":"PC"},{"id":"own"}],"features":[{"id":"Savegame"}],"engine_id":1}],)"
    R"("currentGame":{"title":"N","genre":"Casual","engine_id":null}}})";

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

struct CheckCase {
  std::string name;
  std::string from;  // what of kSave the case changes
  std::string to;
  std::vector<LoadFinding> findings;
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class LoadCheck : public testing::TestWithParam<CheckCase> {};

TEST(LoadCheckOf, TheSmallestSaveLoads) { EXPECT_EQ(CheckSave(kSave), std::vector<LoadFinding>{}); }

TEST_P(LoadCheck, NamesWhatTheGameWouldNotLoad) {
  const CheckCase& c = GetParam();
  const std::string save = Replaced(kSave, c.from, c.to);
  EXPECT_EQ(CheckSave(save), c.findings);
  // The same where the store's text lies, converting only the members the check reads.
  EXPECT_EQ(CheckSave(EncodedText{Utf16LeOfUtf8(save), TextEncoding::kUtf16Le}), c.findings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCheck,
    testing::Values(
        CheckCase{
            "NewerFormat",
            R"("version":8)",
            R"("version":9)",
            {{Severity::kError, "version", "9 is no save format the game loads: it loads 1 to 8"}}},
        CheckCase{"RequiredArrayMissing",
                  R"("notifications":[],)",
                  "",
                  {{Severity::kError, "company.notifications",
                    "missing: the game reads it as an array"}}},
        CheckCase{
            "RequiredArrayNull",
            R"("engineParts":[{"id":"Savegame"}])",
            R"("engineParts":null)",
            {{Severity::kError, "company.engineParts", "is null: the game reads it as an array"}}},
        CheckCase{"EnginePartsNoArray",
                  R"("parts":[{"id":"Text Based"}])",
                  R"("parts":{})",
                  {{Severity::kError, "company.engines[0].parts",
                    "is no array: the game reads an engine's parts as one"}}},
        CheckCase{"UnknownResearch",
                  R"("Custom Engine","Grid")",
                  R"("Custom Engine","Warp")",
                  {{Severity::kError, "company.researchCompleted[1]",
                    "\"Warp\" is no research the game knows"}}},
        CheckCase{"LabProjectIsNoAvailableResearch",
                  R"(["New Topic"])",
                  R"(["MMO"])",
                  {{Severity::kError, "company.availableResearch[0]",
                    "\"MMO\" is no research the game knows"}}},
        CheckCase{
            "UnknownTopic",
            R"("topics":[{"id":"Fantasy"}])",
            R"("topics":[{"id":"Elves"}])",
            {{Severity::kError, "company.topics[0]", "\"Elves\" is no topic the game knows"}}},
        CheckCase{"UnknownPlatform",
                  R"([{"id":"G64"}])",
                  R"([{"id":"Dreambox"}])",
                  {{Severity::kError, "company.availablePlatforms[0]",
                    "\"Dreambox\" is no platform the game knows"}}},
        CheckCase{"PlatformInBothLists",
                  R"([{"id":"G64"}])",
                  R"([{"id":"PC"}])",
                  {{Severity::kError, "company.availablePlatforms[0]",
                    "\"PC\" is also in company.licencedPlatforms"}}},
        CheckCase{"ResearchInBothLists",
                  R"(["New Topic"])",
                  R"(["Custom Engine"])",
                  {{Severity::kError, "company.availableResearch[0]",
                    "\"Custom Engine\" is also in company.researchCompleted"}}},
        CheckCase{"UnknownGenre",
                  R"("genre":"RPG")",
                  R"("genre":"Puzzle")",
                  {{Severity::kError, "company.gameLog[0].genre",
                    "\"Puzzle\" is no genre the game knows"}}},
        CheckCase{"UnknownGenreOfTheGameInDevelopment",
                  R"("genre":"Casual")",
                  R"("genre":"Puzzle")",
                  {{Severity::kError, "company.currentGame.genre",
                    "\"Puzzle\" is no genre the game knows"}}},
        CheckCase{"UnknownPlatformOfAGame",
                  R"({"id":"own"}])",
                  R"({"id":"Dreambox"}])",
                  {{Severity::kError, "company.gameLog[0].platforms[1]",
                    "\"Dreambox\" is no platform the game knows"}}},
        CheckCase{"UnknownFeatureOfAGame",
                  R"("features":[{"id":"Savegame"}],"engine_id")",
                  R"("features":[{"id":"Warp"}],"engine_id")",
                  {{Severity::kError, "company.gameLog[0].features[0]",
                    "\"Warp\" is no research the game knows"}}},
        CheckCase{"UnknownSpecialItem",
                  R"("specialItems":[])",
                  R"("specialItems":[{"id":"Warp"}])",
                  {{Severity::kError, "company.specialItems[0]",
                    "\"Warp\" is no research the game knows"}}},
        CheckCase{"EngineNeverBuilt",
                  R"("engine_id":1)",
                  R"("engine_id":2)",
                  {{Severity::kError, "company.gameLog[0].engine_id",
                    "2 is no engine of company.engines"}}},
        CheckCase{"DeskTwice",
                  R"("slot":4)",
                  R"("slot":0)",
                  {{Severity::kError, "company.staff[1].slot", "is another member's desk too"}}},
        CheckCase{"DeskTheOfficeLacks",
                  R"("slot":4)",
                  R"("slot":5)",
                  {{Severity::kError, "company.staff[1].slot",
                    "is no desk of the office: it has desks 0 to 4"}}},
        CheckCase{"MoreStaffThanTheGarageHolds",
                  R"("currentLevel":2)",
                  R"("currentLevel":1)",
                  {{Severity::kError, "company.staff",
                    "2 members, and the office at level 1 has desks for 1"},
                   {Severity::kError, "company.staff[1].slot",
                    "is no desk of the office: it has desks 0 to 0"}}}));

TEST(LoadCheckOf, AnUnknownIdIsAWarningWhereTheSaveListsMods) {
  const std::string modded = Replaced(Replaced(kSave, R"("mods":[])", R"("mods":[{"id":"m"}])"),
                                      "\"Fantasy\"}]", "\"Elves\"}]");
  EXPECT_EQ(CheckSave(modded),
            (std::vector<LoadFinding>{{Severity::kWarning, "company.topics[0]",
                                       "\"Elves\" is no topic the game knows"}}));
  EXPECT_FALSE(HasErrors(CheckSave(modded)));
}

TEST(LoadCheckOf, AnEditIsRefusedOnlyForTheErrorsItBrings) {
  const std::string broken = Replaced(kSave, R"("version":8)", R"("version":9)");
  EXPECT_NO_THROW(CheckEditLoads(broken, Replaced(broken, R"("name":"Co")", R"("name":"Co2")")));
  EXPECT_THROW(CheckEditLoads(kSave, Replaced(kSave, R"("slot":4)", R"("slot":0)")),
               UnloadableEdit);
  // The same where the store's text lies.
  const std::string broken16 = Utf16LeOfUtf8(broken);
  const std::string renamed16 =
      Utf16LeOfUtf8(Replaced(broken, R"("name":"Co")", R"("name":"Co2")"));
  const std::string unslotted16 = Utf16LeOfUtf8(Replaced(broken, R"("slot":4)", R"("slot":0)"));
  const auto stored = [](const std::string& bytes) {
    return EncodedText{bytes, TextEncoding::kUtf16Le};
  };
  EXPECT_NO_THROW(CheckEditLoads(stored(broken16), stored(renamed16)));
  EXPECT_THROW(CheckEditLoads(stored(broken16), stored(unslotted16)), UnloadableEdit);
}

TEST(Catalogues, DatesAreWeeksAsTheGameReckonsThem) {
  EXPECT_EQ(WeekOfDate("1/1/1", 1.16667), 0);
  EXPECT_EQ(WeekOfDate("23/10/4", 1), 22 * 48 + 9 * 4 + 3);
  EXPECT_EQ(WeekOfDate("23/10/4", 1.16667), 1278);  // Math.round(1095 * 1.16667)
  EXPECT_EQ(WeekOfDate("23/8", 1), 0);
  ASSERT_NE(FindPlatform("mBox One"), nullptr);
  EXPECT_EQ(FindPlatform("Dreambox"), nullptr);
}

// Every save of the game's own store loads by this check, as it does in the game.
TEST(LoadCheckOf, EverySlotOfTheGamesOwnStore) {
  test::TempDir dir;
  QUILLMARCH_SHARED_STORE_OR_SKIP(dir, store_path);
  Store store(*store_path);
  for (const std::string_view key :
       {"slot_1", "slot_auto", "slot_1L1", "slot_1L2", "slot_1L3", "slot_1L4"}) {
    int seen = 0;
    store.ForEachValue(key, [&](std::string_view bytes) {
      ++seen;
      EXPECT_EQ(CheckSave(StoredValue(bytes).ToUtf8()), std::vector<LoadFinding>{}) << key;
    });
    EXPECT_EQ(seen, 1) << key;
  }
}

}  // namespace
}  // namespace quillmarch
