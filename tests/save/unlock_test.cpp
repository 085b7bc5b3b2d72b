/*
 * Runs unlock requests against one small save held in memory and checks the JSON that comes back.
 * A request goes with kSave to Unlock, and At cuts the value at a path out of the returned text.
 * No text means that nothing changed, while a Failure means that the request was refused. The last
 * test holds the list of choices against Unlock itself, so both must agree on what is offered and
 * what is held.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "common/Failure.h"
#include "save/JsonPath.h"
#include "save/Unlock.h"

namespace quillmarch {
namespace {

// Year 2 month 1 week 3 of a game of length 1: TES (2/1/2) is out, Master V (3/2/3) is not.
constexpr std::string_view kSave =
    R"({"flags":{"gameLengthModifier":1},"company":{"currentWeek":49.5,"flags":{"x":1},)"
    R"("licencedPlatforms":[{"id":"PC"}],"availablePlatforms":[{"id":"G64"},{"id":"TES"}],)"
    R"("topics":[{"id":"Fantasy"}],"availableResearch":["New Topic","AI"],)"
    R"("researchCompleted":["Custom Engine"]}})";

UnlockRequest Ask(std::vector<std::string> research, std::vector<std::string> platforms = {},
                  std::vector<std::string> topics = {}) {
  UnlockRequest request;
  request.research = std::move(research);
  request.platforms = std::move(platforms);
  request.topics = std::move(topics);
  return request;
}

UnlockRequest All(bool research, bool platforms) {
  UnlockRequest request;
  request.allResearch = research;
  request.allPlatforms = platforms;
  return request;
}

// Returns the raw JSON at the path, quotes and brackets included. The span's end is exclusive, so
// end minus begin is the length: company.flags in kSave gives {"x":1}.
std::string At(const std::string& text, std::string_view path) {
  const FoundValue found = test::FindValue(text, ParseJsonPath(path));
  return text.substr(found.span.begin, found.span.end - found.span.begin);
}

struct UnlockCase {
  std::string name;
  UnlockRequest request;
  std::string path;  // where the change shows
  std::string value;
  std::vector<std::string> done;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // bytes.
  friend void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.name; }
};

class UnlockMoves : public testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockMoves, AsTheGameDoes) {
  const UnlockCase& c = GetParam();
  const Unlocked unlocked = Unlock(kSave, c.request);
  // A request that changes nothing leaves text empty, so this must stop the test before the
  // dereference below.
  ASSERT_TRUE(unlocked.text);
  EXPECT_EQ(At(*unlocked.text, c.path), c.value);
  EXPECT_EQ(unlocked.done, c.done);
}

// The first case names AI twice and expects one move and one entry in done; its path is the whole
// company, so a stray change to another list there fails it too. A case checks one path only, so
// two cases send the same project request: one looks at the flag, the other at the item, which is
// stored without the word Project.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockMoves,
    testing::Values(
        UnlockCase{
            "ResearchLeavesAvailable",
            Ask({"AI", "AI"}),
            "company",
            R"({"currentWeek":49.5,"flags":{"x":1},)"
            R"("licencedPlatforms":[{"id":"PC"}],"availablePlatforms":[{"id":"G64"},{"id":"TES"}],)"
            R"("topics":[{"id":"Fantasy"}],"availableResearch":["New Topic"],)"
            R"("researchCompleted":["Custom Engine","AI"]})",
            {"research done: AI"}},
        UnlockCase{"ProjectWithItsFlagAndItem",
                   Ask({"3D Graphics V6 Project"}),
                   "company.flags",
                   R"({"x":1,"graphicsV6":true})",
                   {"research done: 3D Graphics V6 Project"}},
        UnlockCase{"ProjectAddsItsItem",
                   Ask({"3D Graphics V6 Project"}),
                   "company.researchCompleted",
                   R"(["Custom Engine","3D Graphics V6"])",
                   {"research done: 3D Graphics V6 Project"}},
        UnlockCase{"HardwareSetsOnlyItsFlag",
                   Ask({"hardware"}),
                   "company.researchCompleted",
                   R"(["Custom Engine"])",
                   {"research done: hardware"}},
        UnlockCase{"LicenceMoves",
                   Ask({}, {"TES"}),
                   "company.licencedPlatforms",
                   R"([{"id":"PC"},{"id":"TES"}])",
                   {"licence: TES"}},
        UnlockCase{"AllPlatformsOnlyThoseOut",
                   All(false, true),
                   "company.availablePlatforms",
                   "[]",
                   {"licence: G64", "licence: TES"}},
        UnlockCase{"TopicOnce",
                   Ask({}, {}, {"Fantasy", "Zombies"}),
                   "company.topics",
                   R"([{"id":"Fantasy"},{"id":"Zombies"}])",
                   {"topic: Zombies"}}));

TEST(Unlock, RefusesWhatTheGameWouldNotDo) {
  for (const UnlockRequest& request : {Ask({"Warp"}), Ask({}, {"Master V"}), Ask({}, {"Dreambox"}),
                                       Ask({}, {}, {"Elves"}), Ask({"AAAMarketingCampaign"})})
    EXPECT_THROW(Unlock(kSave, request), Failure);
  // Asking for what the company already has is no failure: it returns without a text.
  EXPECT_FALSE(Unlock(kSave, Ask({"Custom Engine"}, {}, {"Fantasy"})).text);
}

TEST(Unlock, AllResearchLeavesStartingPartsAndPirateItems) {
  const Unlocked unlocked = Unlock(kSave, All(true, false));
  ASSERT_TRUE(unlocked.text);
  EXPECT_EQ(At(*unlocked.text, "company.availableResearch"), "[]");
  const std::string done = At(*unlocked.text, "company.researchCompleted");
  EXPECT_EQ(done.find("\"Text Based\""), std::string::npos);
  EXPECT_EQ(done.find("DRMV1"), std::string::npos);
  EXPECT_NE(done.find("\"Grid\""), std::string::npos);
  EXPECT_EQ(At(*unlocked.text, "company.flags.customConference"), "true");
  // By name, the same rule: what --all-research leaves out is refused, saying why.
  EXPECT_THROW(Unlock(kSave, Ask({"Text Based"})), Failure);
  EXPECT_THROW(Unlock(kSave, Ask({"DRMV1"})), Failure);
  // The 5 is the length of "x":1, which occurs only in the company's own flags, so pirateMode
  // lands there and not in the flags at the top of the save.
  const std::string pirate = std::string(kSave).replace(std::string(kSave).find(R"("x":1)"), 5,
                                                        R"("x":1,"pirateMode":true)");
  EXPECT_NE(At(*Unlock(pirate, Ask({"DRMV1"})).text, "company.researchCompleted").find("DRMV1"),
            std::string::npos);
}

}  // namespace
}  // namespace quillmarch

namespace quillmarch {
namespace {

// The lists with check boxes: what unlock can give, ticked where the company has it already.
TEST(UnlockChoices, WhatUnlockCanGiveAndWhatIsHeld) {
  const UnlockChoices choices = UnlockChoicesOf(kSave);
  // Tells three states apart: true for held, false for offered but not held, no value for an id
  // the list leaves out. An empty optional does not equal false, so a missing id cannot pass for
  // one not yet held.
  const auto held = [](const std::vector<UnlockChoice>& list, std::string_view id) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const UnlockChoice& choice) { return choice.id == id; });
    return found == list.end() ? std::optional<bool>() : std::optional<bool>(found->held);
  };
  EXPECT_EQ(held(choices.research, "Custom Engine"), true);
  EXPECT_EQ(held(choices.research, "AI"), false);
  EXPECT_EQ(held(choices.research, "Grid"), false);               // a lab project
  EXPECT_EQ(held(choices.research, "Text Based"), std::nullopt);  // every engine has it
  EXPECT_EQ(held(choices.platforms, "PC"), true);
  EXPECT_EQ(held(choices.platforms, "TES"), false);
  EXPECT_EQ(held(choices.platforms, "Master V"), std::nullopt);  // not out yet
  EXPECT_EQ(held(choices.topics, "Fantasy"), true);
  EXPECT_EQ(held(choices.topics, "Sci-Fi"), false);
  // Topics given as a number must fail, not read as a company without topics.
  EXPECT_THROW(UnlockChoicesOf(R"({"company":{"topics":1}})"), Failure);

  // Each id is held exactly where unlocking it alone changes nothing.
  const auto agrees = [](const std::vector<UnlockChoice>& list, auto request) {
    for (const UnlockChoice& choice : list) {
      UnlockRequest one;
      request(one, choice.id);
      // PC is held, so unlocking it gives no text and the right side is true; TES gives a text, so
      // it is false. An offered id that Unlock refuses would throw and fail the test.
      EXPECT_EQ(choice.held, !Unlock(kSave, one).text) << choice.id;
    }
  };
  agrees(choices.research, [](UnlockRequest& r, const std::string& id) { r.research = {id}; });
  agrees(choices.platforms, [](UnlockRequest& r, const std::string& id) { r.platforms = {id}; });
  agrees(choices.topics, [](UnlockRequest& r, const std::string& id) { r.topics = {id}; });
}

}  // namespace
}  // namespace quillmarch
