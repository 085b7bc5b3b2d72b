#include "save/Staff.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "save/Json.h"
#include "save/SlotHeader.h"

namespace quillmarch {
namespace {

using test::FailureOf;

// The company's staff array, with traps: another `staff` array before the company and one
// nested inside a member, a member without "tF", a name that reads like a key.
const std::string kSave =
    R"({"currentRnDProject":{"name":"x","staff":[{"name":"Not staff","dF":9}]},)"
    R"("company":{"name":"Studio","cash":1,"staff":[)"
    R"({"id":0,"name":"Founder","dF":0.9140000000000003,"tF":0.5,"speedF":0.63,)"
    R"("researchF":0.75,"experience":6259.5,"qualityF":1.6},)"
    R"({"id":"b","name":"\"dF\":0.1","dF":0.2,"speedF":0.3,"researchF":0.4,"experience":100,)"
    R"("team":{"staff":[{"dF":5}]}}]}})";

TEST(Staff, OnlyTheCompanysOwnMembersInTheGamesPoints) {
  const std::vector<StaffMember> staff = ReadStaff(kSave);
  ASSERT_EQ(staff.size(), 2U);
  EXPECT_EQ(staff[0].name, "Founder");
  EXPECT_EQ(staff[0].level, 8);
  EXPECT_EQ(staff[0].points, (std::array<std::optional<long long>, 4>{457, 250, 315, 375}));
  EXPECT_EQ(staff[1].name, "\"dF\":0.1");
  EXPECT_EQ(staff[1].level, 1);
  EXPECT_EQ(staff[1].points,
            (std::array<std::optional<long long>, 4>{100, std::nullopt, 150, 200}));
}

TEST(Staff, EveryValueOfOneMemberChangesAndNoOtherByte) {
  StaffEdit edit;
  edit.member = 0;
  edit.points = {750, 1, 500, 1};
  edit.level = 10;
  const EditedStaff edited = EditStaff(kSave, edit);
  ASSERT_TRUE(edited.text);
  std::string expected = kSave;
  expected = test::Replaced(expected, R"("dF":0.9140000000000003)", R"("dF":1.5)");
  expected = test::Replaced(expected, R"("tF":0.5)", R"("tF":0.002)");
  expected = test::Replaced(expected, R"("speedF":0.63)", R"("speedF":1)");
  expected = test::Replaced(expected, R"("researchF":0.75)", R"("researchF":0.002)");
  expected = test::Replaced(expected, R"("experience":6259.5)", R"("experience":9500)");
  // The game keeps qualityF at level/5: it changes with the level.
  expected = test::Replaced(expected, R"("qualityF":1.6)", R"("qualityF":2)");
  EXPECT_EQ(*edited.text, expected);
  EXPECT_EQ(edited.changes.size(), 6U);
  EXPECT_EQ(edited.changes[4], (StaffChange{0, "level", "8", "10"}));
  EXPECT_EQ(edited.changes[5], (StaffChange{0, "quality factor", "1.6", "2"}));

  // The game's own UTF-16LE text reads and edits the same, where it lies.
  const std::string utf16 = test::Utf16(kSave);
  EXPECT_EQ(ReadStaff(EncodedText{utf16, TextEncoding::kUtf16Le})[1].points,
            ReadStaff(kSave)[1].points);
  const EditedStaff edited16 = EditStaff(EncodedText{utf16, TextEncoding::kUtf16Le}, edit);
  ASSERT_TRUE(edited16.text);
  EXPECT_EQ(*edited16.text, test::Utf16(expected));
  EXPECT_EQ(edited16.changes, edited.changes);

  // A level the experience already gives, and points the game already shows, change nothing.
  edit.points = {457, std::nullopt, std::nullopt, std::nullopt};
  edit.level = 8;
  EXPECT_FALSE(EditStaff(kSave, edit).text);
}

// A save may hold any number as a factor; one far beyond any skill shows no points and is
// replaced as a missing value would be.
TEST(Staff, AFactorBeyondAnySkillReadsAsNoPointsAndCanBeReplaced) {
  const std::string save = R"({"company":{"staff":[{"dF":1e300,"tF":-1e300,"speedF":1}]}})";
  const std::vector<StaffMember> staff = ReadStaff(save);
  ASSERT_EQ(staff.size(), 1U);
  EXPECT_EQ(staff[0].points, (std::array<std::optional<long long>, 4>{std::nullopt, std::nullopt,
                                                                      500, std::nullopt}));
  StaffEdit edit;
  edit.points = {10, std::nullopt, std::nullopt, std::nullopt};
  const EditedStaff edited = EditStaff(save, edit);
  ASSERT_TRUE(edited.text);
  EXPECT_EQ(*edited.text, test::Replaced(save, "1e300", "0.02"));
  EXPECT_EQ(edited.changes, (std::vector<StaffChange>{{0, "design", "", "10"}}));
}

TEST(Staff, RefusalsNameTheFault) {
  StaffEdit missing;
  missing.member = 2;
  missing.level = 3;
  EXPECT_EQ(FailureOf([&] { EditStaff(kSave, missing); }),
            "There is no staff member 2: the staff are 0 to 1");
  StaffEdit noTf;
  noTf.member = 1;
  noTf.points[kTechnology] = 10;
  EXPECT_EQ(FailureOf([&] { EditStaff(kSave, noTf); }),
            "Cannot change the technology of staff member 1: the save does not hold a plain number "
            "for it");
  StaffEdit level;
  level.level = 16;
  EXPECT_EQ(FailureOf([&] { EditStaff(kSave, level); }),
            "Out of range for level: 16 is not from 1 to 15");
  // A skill's points keep its factor's rule: above 0, in the words every door uses.
  for (const long long points : {-1LL, 0LL}) {
    StaffEdit none;
    none.points[kDesign] = points;
    EXPECT_EQ(FailureOf([&] { EditStaff(kSave, none); }),
              "Out of range for design: \"" + std::to_string(points) + "\" is not above 0");
  }
  StaffEdit many;
  many.points[kDesign] = 1000001;
  EXPECT_EQ(FailureOf([&] { EditStaff(kSave, many); }),
            "Out of range for design: 1000001 is not a whole number of points from 1 to 1000000");
  EXPECT_EQ(FailureOf([&] { ReadStaff(R"({"name":"no company"})"); }),
            "The save holds no company whose staff the editor knows");
}

// Every number of points the command line accepts reads back as itself in the game, written
// as the shortest factor that does (1001 is 2.003: 500 x 2.002 falls just short of 1001).
TEST(FactorForPoints, TheGameShowsEveryPointAsGiven) {
  for (long long points = 0; points <= 1000000; ++points) {
    const double factor = FactorForPoints(points);
    ASSERT_EQ(static_cast<long long>(std::floor(500 * factor)), points) << points;
    const std::string text = JsNumberText(factor);
    const std::size_t point = text.find('.');
    ASSERT_LE(point == std::string::npos ? 0 : text.size() - point - 1, 3U) << points;
  }
  EXPECT_EQ(JsNumberText(FactorForPoints(238)), "0.476");
  EXPECT_EQ(JsNumberText(FactorForPoints(1001)), "2.003");
  EXPECT_EQ(JsNumberText(FactorForPoints(1000)), "2");
  // Where P/500 has fewer places than three, nothing shorter lies in the point.
  EXPECT_EQ(JsNumberText(FactorForPoints(250)), "0.5");
}

TEST(Staff, TheLevelsExperienceIsWrittenAsTheGameWritesIt) {
  StaffEdit edit;
  edit.level = 15;
  const EditedStaff edited = EditStaff(kSave, edit);
  ASSERT_TRUE(edited.text);
  EXPECT_NE(edited.text->find(R"("experience":100000,"qualityF":3})"), std::string::npos);
}

struct WeekCase {
  double currentWeek;
  GameDate expected;
};

class GameDateTest : public testing::TestWithParam<WeekCase> {};

TEST_P(GameDateTest, FourWeeksAMonthAndFortyEightAYear) {
  EXPECT_EQ(GameDateOf(GetParam().currentWeek), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameDateTest,
                         testing::Values(WeekCase{0, {1, 1, 1}}, WeekCase{3.99, {1, 1, 4}},
                                         WeekCase{4, {1, 2, 1}}, WeekCase{47, {1, 12, 4}},
                                         WeekCase{48, {2, 1, 1}},
                                         WeekCase{1274.8095282625004, {27, 7, 3}}));

TEST(LevelOf, FromTheThresholds) {
  EXPECT_EQ(LevelOf(0), 1);
  EXPECT_EQ(LevelOf(349.9), 1);
  EXPECT_EQ(LevelOf(350), 2);
  EXPECT_EQ(LevelOf(99999), 14);
  EXPECT_EQ(LevelOf(100000), 15);
}

}  // namespace
}  // namespace quillmarch
