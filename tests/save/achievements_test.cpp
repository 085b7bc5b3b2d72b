// Which Steam achievements a save's values meet, as the game's conditions read them.
#include "save/Achievements.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace quillmarch {
namespace {

// A company that meets none: a founder at level 4 and one hire, a cheap engine, one game.
const std::string kSave =
    R"({"company":{"currentLevel":1,"flags":{"pirateMode":false},)"
    R"("staff":[{"id":0,"qualityF":0.8,"sex":"male"},{"id":"a","qualityF":0.6,"sex":"male"}],)"
    R"("engines":[{"id":1,"costs":90000}],)"
    R"("gameLog":[{"title":"G","genre":"RPG","topic":"Fantasy","unitsSold":400000,)"
    R"("flags":{},"reviews":[{"score":9},{"score":10}]}]}})";

// A case is kSave with one stretch of its text swapped, so its result comes from that difference
// alone. The text in from has to match kSave exactly, member order included, and may run across
// the seams of its joined literals; a change to kSave can leave a case without its target.
struct MetCase {
  const char* name;
  std::string from;  // what of kSave the case changes
  std::string to;
  // In the order AchievementsMet gives them, since the two vectors are compared element by
  // element.
  std::vector<std::string_view> met;
};

class Achievements : public testing::TestWithParam<MetCase> {};

TEST_P(Achievements, MeetsTheGamesConditions) {
  const MetCase& c = GetParam();
  const std::string save = test::Replaced(kSave, c.from, c.to);
  JsonLookup lookup({save, TextEncoding::kUtf8});
  std::vector<std::string_view> names;
  // These are views, read again after the loop, so the text behind met.name has to outlive the
  // loop over the result.
  for (const AchievementMet& met : AchievementsMet(lookup)) names.push_back(met.name);
  EXPECT_EQ(names, c.met);
}

// Level is five times qualityF in these cases: 1 is level 5, 2 is level 10 and 1.8 is level 9,
// which meets neither; level 10 brings Legend without Professional. Money and sales marks add up
// instead: an engine of 600000 passes both 100K and 500K. Seven staff are the founder, the hire
// and five more. Reviews of 12 and 10 average 11, while two tens make the perfect game unless
// pGAEarned is set. Versatile needs 7 or more in five genres, so one 6.9 loses it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Achievements,
    testing::Values(
        MetCase{"None", "", "", {}},
        MetCase{"LevelFive", R"("qualityF":0.6)", R"("qualityF":1)", {"Professional"}},
        MetCase{"LevelTen", R"("qualityF":0.6)", R"("qualityF":2)", {"Legend"}},
        MetCase{"LevelNineIsNeither", R"("qualityF":0.6)", R"("qualityF":1.8)", {}},
        MetCase{"SevenStaff",
                R"({"id":"a",)",
                R"({"id":"b"},{"id":"c"},{"id":"d"},{"id":"e"},{"id":"f"},{"id":"a",)",
                {"Full House"}},
        // The founder counts for neither sex.
        MetCase{"BothSexesHired",
                R"("sex":"male"}],)",
                R"("sex":"male"},{"id":"b","sex":"female"}],)",
                {"Diversity"}},
        MetCase{"FounderOfTheOtherSex",
                R"({"id":0,"qualityF":0.8,"sex":"male"})",
                R"({"id":0,"qualityF":0.8,"sex":"female"})",
                {}},
        MetCase{"CostlyEngine",
                R"("costs":90000)",
                R"("costs":600000)",
                {"100K Engine", "500K Engine"}},
        MetCase{"MillionsSold",
                R"("unitsSold":400000)",
                R"("unitsSold":10000000)",
                {"Gold", "Platinum", "Diamond"}},
        MetCase{"RoyaltiesCountForNone",
                R"("unitsSold":400000,"flags":{})",
                R"("unitsSold":10000000,"flags":{"royaltyRate":0.1})",
                {}},
        MetCase{"PerfectReviews", R"({"score":9})", R"({"score":10})", {"Perfect Game"}},
        MetCase{"PerfectOnceOnly",
                R"("flags":{},"reviews":[{"score":9})",
                R"("flags":{"pGAEarned":true},"reviews":[{"score":10})",
                {}},
        MetCase{"ElevenOutOfTen", R"({"score":9})", R"({"score":12})", {"Turn it up to 11"}},
        MetCase{"SevensInEveryMainGenre",
                R"("gameLog":[)",
                R"("gameLog":[{"genre":"Action","score":7},{"genre":"Adventure","score":8},)"
                R"({"genre":"RPG","score":9},{"genre":"Simulation","score":7.5},)"
                R"({"genre":"Strategy","score":7},)",
                {"Versatile"}},
        MetCase{"ASixIsNoSeven",
                R"("gameLog":[)",
                R"("gameLog":[{"genre":"Action","score":6.9},{"genre":"Adventure","score":8},)"
                R"({"genre":"RPG","score":9},{"genre":"Simulation","score":7.5},)"
                R"({"genre":"Strategy","score":7},)",
                {}},
        MetCase{"ThirdTopScoreNotTheLastGames",
                R"("currentLevel":1,)",
                R"("currentLevel":1,"topScoreAchievements":3,)",
                {}},
        MetCase{"ThirdTopScoreWithTheLastGame",
                R"("gameLog":[{"title":"G","genre":"RPG","topic":"Fantasy","unitsSold":400000,)"
                R"("flags":{})",
                R"("topScoreAchievements":3,"gameLog":[{"title":"G","genre":"RPG",)"
                R"("topic":"Fantasy","unitsSold":400000,"flags":{"topScore":true})",
                {"Cult Status"}},
        MetCase{"Inception",
                R"("title":"G","genre":"RPG","topic":"Fantasy")",
                R"("title":"Game Dev Tycoon","genre":"Simulation","topic":"Game Dev")",
                {"Inception"}},
        MetCase{"PirateModeInTheSecondOffice",
                R"("currentLevel":1,"flags":{"pirateMode":false})",
                R"("currentLevel":2,"flags":{"pirateMode":true})",
                {"Statistical Anomaly"}},
        // The game's own switch: nothing is awarded for the save.
        MetCase{"TurnedOff",
                R"({"company":)",
                R"({"flags":{"achievementsDisabled":true},"company":)",
                {}}),
    [](const testing::TestParamInfo<MetCase>& param) { return std::string(param.param.name); });

// The engine's cost of 200000 already passes the 100K mark in before, and after is made from
// before, so the two differ in the hire's qualityF alone. At 2 the hire reaches level 10, which
// leaves Legend as the one new name; 100K Engine in the sentence would mean that the earlier state
// was not subtracted.
TEST(AchievementsOf, AChangeBringsOnlyWhatTheSaveDidNotMeet) {
  const std::string before = test::Replaced(kSave, R"("costs":90000)", R"("costs":200000)");
  const std::string after = test::Replaced(before, R"("qualityF":0.6)", R"("qualityF":2)");
  JsonLookup was({before, TextEncoding::kUtf8});
  JsonLookup is({after, TextEncoding::kUtf8});
  const std::vector<AchievementMet> met = NewlyMet(was, is);
  EXPECT_EQ(AchievementsSentence(met),
            "This change meets Legend (a staff member at level 10): the game unlocks it on Steam "
            "as soon as its clock runs.");
  EXPECT_EQ(AchievementsSentence({}), "");
  // kSave has flags inside company but none at the top level, and the company's own do not count
  // as the switch.
  EXPECT_FALSE(KnowsAchievementSwitch(was));
  // An empty flags object at the top level is enough, even with no achievementsDisabled written in
  // it.
  const std::string known = test::Replaced(kSave, R"({"company":)", R"({"flags":{},"company":)");
  JsonLookup switchable({known, TextEncoding::kUtf8});
  EXPECT_TRUE(KnowsAchievementSwitch(switchable));
}

}  // namespace
}  // namespace quillmarch
