/*
 * Checks which findings CheckSave reports for a game save and which edits CheckEditLoads refuses.
 * The table-driven tests start from one small save that gives no finding, swap one piece of its
 * text through Replaced, and compare the whole list of findings in order. The edit tests use the
 * same save, or a variant of it, as the text before a change, where what counts is the difference
 * between two saves. The remaining tests cover the date and platform lookups and run the check
 * over a real store of the game.
 */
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
// The mends a finding carries, and whether its id may be a mod's.
constexpr auto kNoMend = LoadFinding::Mend::kNone;
// Expected for a bad entry of an id list, such as an unknown topic or a platform given as text:
// taking out that one element leaves the rest of the list as it was. Entries the game drops by
// itself are expected without a mend.
constexpr auto kRemove = LoadFinding::Mend::kRemoveElement;
// Expected where a list the game needs is missing, null or of another kind, as with an engine's
// parts given as {}. It does not fit every list: staff given as {} is expected without it, since
// an empty staff would have no founder.
constexpr auto kEmpty = LoadFinding::Mend::kEmptyArray;
// Goes in as the last field of an expected finding, so a case with an unknown id but no mend has
// to spell out kNoMend before it.
constexpr bool kUnknownId = true;

}  // namespace

// Gives gtest a readable finding when a comparison fails. It stands outside the unnamed namespaces
// because gtest finds PrintTo by argument-dependent lookup, which searches the namespace of
// LoadFinding but not an unnamed namespace inside it.
void PrintTo(const LoadFinding& finding, std::ostream* os) {
  *os << (finding.severity == Severity::kError ? "error " : "warning ") << finding.path << ": "
      << finding.message << " (mend " << static_cast<int>(finding.mend)
      << (finding.unknownId ? ", unknown id)" : ")");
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

// Changes only the first match, so `from` must be long enough to hit the intended place.
// "Savegame" alone occurs in engineParts, in features and in the logged game; the case for the
// game's features therefore names the member before it and engine_id after it.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  // A missing piece is reported here with its text, and the replace below then throws
  // std::out_of_range for npos. A case whose `from` no longer occurs in kSave thus fails instead
  // of testing the unchanged save.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

struct CheckCase {
  std::string name;
  std::string from;  // what of kSave the case changes
  std::string to;
  // In the order CheckSave reports them, since the two vectors are compared element by element.
  std::vector<LoadFinding> findings;
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class LoadCheck : public testing::TestWithParam<CheckCase> {};

// The ground the table stands on: as kSave itself gives no finding, each finding of a case comes
// from its swap. A new rule that faults kSave shows up here first.
TEST(LoadCheckOf, TheSmallestSaveLoads) { EXPECT_EQ(CheckSave(kSave), std::vector<LoadFinding>{}); }

// Checks each save twice, as UTF-8 and as UTF-16LE, against one expected list: paths and messages
// must not depend on the encoding the save is stored in.
TEST_P(LoadCheck, SaysWhatTheGameDoes) {
  const CheckCase& c = GetParam();
  const std::string save = Replaced(kSave, c.from, c.to);
  EXPECT_EQ(CheckSave(save), c.findings);
  // The same where the store's text lies, converting only the members the check reads.
  EXPECT_EQ(CheckSave(EncodedText{Utf16LeOfUtf8(save), TextEncoding::kUtf16Le}), c.findings);
}

// A swap can reach further than its own place. In PlatformAsText the custom platform "own" leaves
// licencedPlatforms, so the logged game that names it in platforms[1] gets a second finding. In
// MoreStaffThanTheGarageHolds level 1 has one desk, so the list of two is too long and slot 4 of
// staff[1] lies outside 0 to 0. Level 2 has desks 0 to 4, so slot 4 passes in kSave and slot 5 is
// the first to be reported. The last argument names each test after its case, so the names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCheck,
    testing::Values(
        CheckCase{"NewerFormat",
                  R"("version":8)",
                  R"("version":9)",
                  {{Severity::kNewerGame, "version",
                    "written by a newer version of the game: save format 9; this editor knows "
                    "formats 1 to 8, so it changes nothing in it"}}},
        // A format that is no whole number, or no number, is no format at all.
        CheckCase{"FormatNoWholeNumber",
                  R"("version":8)",
                  R"("version":9.5)",
                  {{Severity::kError, "version",
                    "9.5 is no save format the game loads: it loads 1 to 8"}}},
        CheckCase{"FormatAsText",
                  R"("version":8)",
                  R"("version":"9")",
                  {{Severity::kError, "version",
                    "\"9\" is no save format the game loads: it loads 1 to 8"}}},
        // The game reads the founder as the first of the staff: no list is a sound answer.
        CheckCase{
            "StaffNoArray",
            R"("staff":[{"id":0,"slot":0},{"id":"b","slot":4}])",
            R"("staff":{})",
            {{Severity::kError, "company.staff", "is an object: the game reads it as an array"}}},
        CheckCase{"RequiredArrayMissing",
                  R"("notifications":[],)",
                  "",
                  {{Severity::kError, "company.notifications",
                    "missing: the game reads it as an array", kEmpty}}},
        CheckCase{"RequiredArrayNull",
                  R"("engineParts":[{"id":"Savegame"}])",
                  R"("engineParts":null)",
                  {{Severity::kError, "company.engineParts",
                    "is null: the game reads it as an array", kEmpty}}},
        CheckCase{"EnginePartsNoArray",
                  R"("parts":[{"id":"Text Based"}])",
                  R"("parts":{})",
                  {{Severity::kError, "company.engines[0].parts",
                    "is no array: the game reads an engine's parts as one", kEmpty}}},
        // Research the game does not know is dropped without a word: a warning.
        CheckCase{"UnknownResearch",
                  R"("Custom Engine","Grid")",
                  R"("Custom Engine","Warp")",
                  {{Severity::kWarning, "company.researchCompleted[1]",
                    "\"Warp\" is no research the game knows: the game drops it without a word",
                    kNoMend, kUnknownId}}},
        CheckCase{"NullResearch",
                  R"("Custom Engine","Grid")",
                  R"("Custom Engine",null)",
                  {{Severity::kWarning, "company.researchCompleted[1]",
                    "holds no research id: the game drops it without a word"}}},
        CheckCase{"LabProjectIsNoAvailableResearch",
                  R"(["New Topic"])",
                  R"(["MMO"])",
                  {{Severity::kWarning, "company.availableResearch[0]",
                    "\"MMO\" is no research the game knows: the game drops it without a word",
                    kNoMend, kUnknownId}}},
        CheckCase{"UnknownTopic",
                  R"("topics":[{"id":"Fantasy"}])",
                  R"("topics":[{"id":"Elves"}])",
                  {{Severity::kError, "company.topics[0]",
                    "\"Elves\" is no topic the game knows: the game keeps an empty entry in its "
                    "place and likely fails in play",
                    kRemove, kUnknownId}}},
        CheckCase{"TopicAsText",
                  R"("topics":[{"id":"Fantasy"}])",
                  R"("topics":["Fantasy"])",
                  {{Severity::kError, "company.topics[0]",
                    "is a text: the game reads each topic as an object with an id, and likely "
                    "fails in play",
                    kRemove}}},
        CheckCase{"UnknownPlatform",
                  R"([{"id":"G64"}])",
                  R"([{"id":"Dreambox"}])",
                  {{Severity::kError, "company.availablePlatforms[0]",
                    "\"Dreambox\" is no platform the game knows: the game keeps an empty entry "
                    "in its place and likely fails in play",
                    kRemove, kUnknownId}}},
        CheckCase{"PlatformAsText",
                  R"({"id":"own","isCustom":true}])",
                  R"("TES"])",
                  {{Severity::kError, "company.licencedPlatforms[1]",
                    "is a text: the game reads each platform as an object with an id, and "
                    "likely fails in play",
                    kRemove},
                   {Severity::kError, "company.gameLog[0].platforms[1]",
                    "\"own\" is no platform the game knows: the game keeps an empty entry in its "
                    "place and likely fails in play",
                    kRemove, kUnknownId}}},
        CheckCase{"PlatformInBothLists",
                  R"([{"id":"G64"}])",
                  R"([{"id":"PC"}])",
                  {{Severity::kWarning, "company.availablePlatforms[0]",
                    "\"PC\" is also in company.licencedPlatforms: the game offers it again"}}},
        CheckCase{"ResearchInBothLists",
                  R"(["New Topic"])",
                  R"(["Custom Engine"])",
                  {{Severity::kWarning, "company.availableResearch[0]",
                    "\"Custom Engine\" is also in company.researchCompleted: the game offers it "
                    "again"}}},
        CheckCase{"UnknownGenre",
                  R"("genre":"RPG")",
                  R"("genre":"Puzzle")",
                  {{Severity::kError, "company.gameLog[0].genre",
                    "\"Puzzle\" is no genre the game knows: the game likely fails in play", kNoMend,
                    kUnknownId}}},
        CheckCase{"NullGenre",
                  R"("genre":"RPG")",
                  R"("genre":null)",
                  {{Severity::kError, "company.gameLog[0].genre",
                    "is null: the game reads the genre of every game, and likely fails in "
                    "play"}}},
        CheckCase{"UnknownGenreOfTheGameInDevelopment",
                  R"("genre":"Casual")",
                  R"("genre":"Puzzle")",
                  {{Severity::kError, "company.currentGame.genre",
                    "\"Puzzle\" is no genre the game knows: the game likely fails in play", kNoMend,
                    kUnknownId}}},
        CheckCase{"GameAsNull",
                  R"("gameLog":[{"title":"G",)",
                  R"("gameLog":[null,{"title":"G",)",
                  {{Severity::kError, "company.gameLog[0]",
                    "is null: the game reads each game as an object"}}},
        CheckCase{"PlatformsOfAGameNull",
                  R"("platforms":[{"id":"PC"},{"id":"own"}])",
                  R"("platforms":null)",
                  {{Severity::kError, "company.gameLog[0].platforms",
                    "is null: the game reads a game's platforms as an array, and likely fails "
                    "in play"}}},
        CheckCase{"UnknownPlatformOfAGame",
                  R"({"id":"own"}])",
                  R"({"id":"Dreambox"}])",
                  {{Severity::kError, "company.gameLog[0].platforms[1]",
                    "\"Dreambox\" is no platform the game knows: the game keeps an empty entry "
                    "in its place and likely fails in play",
                    kRemove, kUnknownId}}},
        CheckCase{"UnknownFeatureOfAGame",
                  R"("features":[{"id":"Savegame"}],"engine_id")",
                  R"("features":[{"id":"Warp"}],"engine_id")",
                  {{Severity::kWarning, "company.gameLog[0].features[0]",
                    "\"Warp\" is no research the game knows: the game drops it without a word",
                    kNoMend, kUnknownId}}},
        CheckCase{"UnknownSpecialItem",
                  R"("specialItems":[])",
                  R"("specialItems":[{"id":"Warp"}])",
                  {{Severity::kWarning, "company.specialItems[0]",
                    "\"Warp\" is no research the game knows: the game drops it without a word",
                    kNoMend, kUnknownId}}},
        CheckCase{"EngineNeverBuilt",
                  R"("engine_id":1)",
                  R"("engine_id":2)",
                  {{Severity::kWarning, "company.gameLog[0].engine_id",
                    "2 is no engine of company.engines: the game loads the game without its "
                    "engine"}}},
        // The game seats its staff as it can: nothing fails.
        CheckCase{"DeskTwice",
                  R"("slot":4)",
                  R"("slot":0)",
                  {{Severity::kWarning, "company.staff[1].slot", "is another member's desk too"}}},
        CheckCase{"DeskTheOfficeLacks",
                  R"("slot":4)",
                  R"("slot":5)",
                  {{Severity::kWarning, "company.staff[1].slot",
                    "is no desk of the office: it has desks 0 to 4"}}},
        CheckCase{"MoreStaffThanTheGarageHolds",
                  R"("currentLevel":2)",
                  R"("currentLevel":1)",
                  {{Severity::kWarning, "company.staff",
                    "2 members, and the office at level 1 has desks for 1"},
                   {Severity::kWarning, "company.staff[1].slot",
                    "is no desk of the office: it has desks 0 to 0"}}},
        // The values' rules: another kind is an error, a number out of range a warning.
        CheckCase{"CashAsText",
                  R"("name":"Co",)",
                  R"("name":"Co","cash":"lots",)",
                  {{Severity::kError, "company.cash",
                    "is a text where the game reads a number, and likely fails in play"}}},
        CheckCase{"NegativeFans",
                  R"("name":"Co",)",
                  R"("name":"Co","fans":-5,)",
                  {{Severity::kWarning, "company.fans", "-5 is not a whole number of 0 or more"}}},
        CheckCase{"FounderFactorZero",
                  R"({"id":0,"slot":0})",
                  R"({"id":0,"slot":0,"speedF":0})",
                  {{Severity::kWarning, "company.staff[0].speedF", "0 is not above 0"}}}),
    [](const testing::TestParamInfo<CheckCase>& param) { return param.param.name; });

// The swap in topics is the one the UnknownTopic case expects as an error. With a mod listed the
// id may be the mod's, so the severity drops to a warning, while message, mend and the unknown-id
// mark stay the same.
TEST(LoadCheckOf, AnUnknownIdIsAWarningWhereTheSaveListsMods) {
  const std::string modded = Replaced(Replaced(kSave, R"("mods":[])", R"("mods":[{"id":"m"}])"),
                                      "\"Fantasy\"}]", "\"Elves\"}]");
  EXPECT_EQ(CheckSave(modded),
            (std::vector<LoadFinding>{{Severity::kWarning, "company.topics[0]",
                                       "\"Elves\" is no topic the game knows: the game keeps an "
                                       "empty entry in its place and likely fails in play",
                                       kRemove, kUnknownId}}));
  EXPECT_FALSE(HasErrors(CheckSave(modded)));
}

// CheckEditLoads is given the save before and after the edit, and what only the second one shows
// refuses it. Warnings refuse an edit as well as errors: a second member at desk 0 is a mere
// warning in the table above, yet it is thrown for here.
TEST(LoadCheckOf, AnEditIsRefusedOnlyForTheErrorsItBrings) {
  // A warning the edit brings (an id the game would drop) is refused, naming it; one the save
  // had is not the edit's, even where the edit moved it to another index.
  try {
    CheckEditLoads(kSave,
                   Replaced(kSave, R"("Custom Engine","Grid")", R"("Custom Engine","Warp")"));
    // Reached only when nothing was thrown; without it the test would then pass in silence.
    ADD_FAILURE() << "a dropped id was let through";
  } catch (const UnloadableEdit& refused) {
    EXPECT_EQ(refused.Message(),
              "The game would not keep this change as it is: company.researchCompleted[1]: "
              "\"Warp\" is no research the game knows: the game drops it without a word");
  }
  // "Warp" is at availableResearch[1] before the edit and at availableResearch[0] after it.
  // Comparing findings by path alone would take the old warning for a new one and refuse the
  // removal of "New Topic".
  const std::string dropped = Replaced(kSave, R"(["New Topic"])", R"(["New Topic","Warp"])");
  EXPECT_NO_THROW(CheckEditLoads(dropped, Replaced(dropped, R"("New Topic",)", "")));
  // Format 0 lies below the 1 to 8 the game loads, so this save is at fault before the edit.
  // Renaming the company adds no finding, and the edit passes although its result has the same
  // fault.
  const std::string broken = Replaced(kSave, R"("version":8)", R"("version":0)");
  EXPECT_NO_THROW(CheckEditLoads(broken, Replaced(broken, R"("name":"Co")", R"("name":"Co2")")));
  EXPECT_THROW(CheckEditLoads(kSave, Replaced(kSave, R"("slot":4)", R"("slot":0)")),
               UnloadableEdit);
  // The same where the store's text lies.
  const std::string broken16 = Utf16LeOfUtf8(broken);
  const std::string renamed16 =
      Utf16LeOfUtf8(Replaced(broken, R"("name":"Co")", R"("name":"Co2")"));
  // An old fault does not excuse a new one: this edit also starts from the save with format 0, and
  // moving the second member to desk 0 is still refused.
  const std::string unslotted16 = Utf16LeOfUtf8(Replaced(broken, R"("slot":4)", R"("slot":0)"));
  const auto stored = [](const std::string& bytes) {
    return EncodedText{bytes, TextEncoding::kUtf16Le};
  };
  EXPECT_NO_THROW(CheckEditLoads(stored(broken16), stored(renamed16)));
  EXPECT_THROW(CheckEditLoads(stored(broken16), stored(unslotted16)), UnloadableEdit);
}

// A date is year/month/week, each counted from 1, with 48 weeks to a year and 4 to a month, and
// the second argument scales the sum. 23/10/4 gives 22 * 48 + 9 * 4 + 3 = 1095; times 1.16667 that
// is 1277.50365, which rounds to 1278, where cutting off the fraction would give 1277.
TEST(Catalogues, DatesAreWeeksAsTheGameReckonsThem) {
  EXPECT_EQ(WeekOfDate("1/1/1", 1.16667), 0);
  EXPECT_EQ(WeekOfDate("23/10/4", 1), 22 * 48 + 9 * 4 + 3);
  EXPECT_EQ(WeekOfDate("23/10/4", 1.16667), 1278);  // Math.round(1095 * 1.16667)
  // Two parts are no full date: the answer is week 0, the same as for 1/1/1, and not a failure.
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
    // Counts the runs of the callback. A key without a value would otherwise check nothing and
    // pass, and one stored twice would go unnoticed.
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
