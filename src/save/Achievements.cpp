/*
 * Works out which achievements a save's values satisfy and words the result as a sentence.
 * AchievementsMet wraps the lookup in a Values reader and hands it to the staff, engine and game
 * checks in turn; each appends to the same list, so the order of the calls is the order of the
 * result. The readers take and give optionals, so a missing value or one of the wrong kind passes
 * down a chain of calls as empty and fails the comparison at its end. NewlyMet runs the whole
 * check on two saves and keeps the difference.
 */
#include "save/Achievements.h"

#include <algorithm>
#include <array>
#include <optional>

#include "save/Json.h"
#include "save/JsonGrammar.h"

namespace quillmarch {
namespace {

// The save's values the conditions read, found through its lookup.
class Values {
 public:
  explicit Values(JsonLookup& lookup) : lookup_(lookup) {}

  std::optional<JsonSpan> At(std::string_view path) {
    const std::optional<FoundValue> found = lookup_.TryFind(ParseJsonPath(path));
    return found ? std::optional(found->span) : std::nullopt;
  }
  // Accepts an empty object and gives an empty result, so calls can be nested, as in
  // Member(Member(game, "flags"), "royaltyRate"), without a test at each level.
  std::optional<JsonSpan> Member(const std::optional<JsonSpan>& object, std::string_view name) {
    if (!object) return std::nullopt;
    const std::vector<JsonMember>* members = lookup_.MembersAt(*object);
    const JsonMember* member = members == nullptr ? nullptr : LastMemberNamed(*members, name);
    return member == nullptr ? std::nullopt : std::optional(member->Value());
  }
  // Gives a copy, so the caller's list doesn't depend on what later lookups do to the lookup's own
  // storage. A missing array reads as an empty list, and loops over it do nothing.
  std::vector<JsonSpan> Elements(const std::optional<JsonSpan>& array) {
    const std::vector<JsonSpan>* elements = array ? lookup_.ElementsAt(*array) : nullptr;
    return elements == nullptr ? std::vector<JsonSpan>() : *elements;
  }
  // The kind is tested first, so a number written as text, such as "5" in quotes, counts as no
  // number.
  std::optional<double> Number(const std::optional<JsonSpan>& span) {
    if (!span || KindAt(lookup_.Text(), *span) != JsonKind::kNumber) return std::nullopt;
    return JsonNumberValue(lookup_.Utf8(*span));
  }
  std::optional<std::string> Text(const std::optional<JsonSpan>& span) {
    if (!span || KindAt(lookup_.Text(), *span) != JsonKind::kText) return std::nullopt;
    return TextValue(lookup_.Utf8(*span));
  }
  bool True(const std::optional<JsonSpan>& span) { return span && lookup_.Utf8(*span) == "true"; }

 private:
  JsonLookup& lookup_;
};

void StaffAchievements(Values& values, std::vector<AchievementMet>& met) {
  const std::vector<JsonSpan> staff = values.Elements(values.At("company.staff"));
  // The match is exact: qualityF 1 is level 5 and 2 is level 10, while 1.2 (level 6) meets
  // neither. A member without the value never matches, as an empty optional equals no number.
  const auto levelled = [&](double quality) {
    return std::any_of(staff.begin(), staff.end(), [&](JsonSpan member) {
      return values.Number(values.Member(member, "qualityF")) == quality;
    });
  };
  // The game's level is qualityF x 5.
  if (levelled(1)) met.push_back({"Professional", "a staff member at level 5"});
  if (levelled(2)) met.push_back({"Legend", "a staff member at level 10"});
  // The founder counts, since the whole array is measured: the founder and six hired members make
  // seven. Eight would not match.
  if (staff.size() == 7) met.push_back({"Full House", "a staff of seven"});
  bool male = false;
  bool female = false;
  // Looks at hired members alone. One without a numeric id is taken as hired, because an empty
  // optional doesn't equal 0.0.
  for (const JsonSpan member : staff) {
    // The founder's id is 0.
    if (values.Number(values.Member(member, "id")) == 0.0) continue;
    const std::optional<std::string> sex = values.Text(values.Member(member, "sex"));
    male = male || sex == "male";
    female = female || sex == "female";
  }
  if (male && female) met.push_back({"Diversity", "hired staff of both sexes"});
}

void EngineAchievements(Values& values, std::vector<AchievementMet>& met) {
  // One maximum serves all three tiers, and the bounds are strict: exactly 100000 meets none,
  // 600000 meets the first two.
  double costliest = 0;
  for (const JsonSpan engine : values.Elements(values.At("company.engines")))
    costliest = std::max(costliest, values.Number(values.Member(engine, "costs")).value_or(0));
  if (costliest > 1e5) met.push_back({"100K Engine", "an engine that cost more than 100K"});
  if (costliest > 5e5) met.push_back({"500K Engine", "an engine that cost more than 500K"});
  if (costliest > 1e6) met.push_back({"1M Engine", "an engine that cost more than 1M"});
}

constexpr std::array<std::string_view, 5> kMainGenres{"Action", "Adventure", "RPG", "Simulation",
                                                      "Strategy"};

void GameAchievements(Values& values, std::vector<AchievementMet>& met) {
  const std::vector<JsonSpan> games = values.Elements(values.At("company.gameLog"));
  // The best single game decides, not the sum over games. These bounds are inclusive: 1000000
  // units give both Gold and Platinum.
  double sold = 0;
  for (const JsonSpan game : games) {
    // A game published under a publisher's contract pays royalties: it counts for none.
    if (values.Number(values.Member(values.Member(game, "flags"), "royaltyRate")).value_or(0) != 0)
      continue;
    sold = std::max(sold, values.Number(values.Member(game, "unitsSold")).value_or(0));
  }
  if (sold >= 5e5) met.push_back({"Gold", "a game sold 500K units"});
  if (sold >= 1e6) met.push_back({"Platinum", "a game sold 1M units"});
  if (sold >= 1e7) met.push_back({"Diamond", "a game sold 10M units"});
  if (sold >= 1e8) met.push_back({"Unobtainium", "a game sold 100M units"});
  // A score of 7 or more in each of the five main genres (Casual is the sixth).
  std::vector<std::string> scored;
  // Goes through the whole log again, so games that paid royalties count here although the sales
  // above skip them.
  for (const JsonSpan game : games) {
    if (values.Number(values.Member(game, "score")).value_or(0) < 7) continue;
    if (std::optional<std::string> genre = values.Text(values.Member(game, "genre")))
      scored.push_back(std::move(*genre));
  }
  const bool versatile =
      std::all_of(kMainGenres.begin(), kMainGenres.end(), [&](std::string_view genre) {
        // The genres may come from different games; each game adds just the one in its `genre`
        // member.
        return std::find(scored.begin(), scored.end(), genre) != scored.end();
      });
  if (versatile) met.push_back({"Versatile", "a game scored 7 or more in each main genre"});
  // Everything below reads the last game, and back() on an empty vector is undefined, so this
  // return must stay ahead of it.
  if (games.empty()) return;
  const JsonSpan last = games.back();
  if (values.Number(values.At("company.topScoreAchievements")) == 3.0 &&
      values.True(values.Member(values.Member(last, "flags"), "topScore")))
    met.push_back({"Cult Status", "a third top score with the last game"});
  double total = 0;
  std::size_t reviews = 0;
  // A review without a numeric score is left out of both the sum and the count: 9, 11 and one
  // unscored give 20 / 2 = 10. With no scores at all the average is 0 and nothing is divided by
  // zero.
  for (const JsonSpan review : values.Elements(values.Member(last, "reviews"))) {
    if (const std::optional<double> score = values.Number(values.Member(review, "score"))) {
      total += *score;
      ++reviews;
    }
  }
  const double average = reviews == 0 ? 0 : total / static_cast<double>(reviews);
  // Separate from the test for more than 10, so one average meets at most one of the two;
  // pGAEarned on the last game holds back this one alone.
  if (average == 10 && !values.True(values.Member(values.Member(last, "flags"), "pGAEarned")))
    met.push_back({"Perfect Game", "the last game's reviews average 10"});
  if (average > 10) met.push_back({"Turn it up to 11", "the last game's reviews average above 10"});
  if (values.Text(values.Member(last, "genre")) == "Simulation" &&
      values.Text(values.Member(last, "topic")) == "Game Dev" &&
      values.Text(values.Member(last, "title")) == "Game Dev Tycoon")
    met.push_back({"Inception",
                   "the last game a simulation about game development named Game Dev "
                   "Tycoon"});
}

}  // namespace

std::vector<AchievementMet> AchievementsMet(JsonLookup& save) {
  Values values(save);
  std::vector<AchievementMet> met;
  // Just a literal true stops the check; a save without the switch goes on to be examined.
  if (values.True(values.At(kAchievementSwitch))) return met;
  StaffAchievements(values, met);
  EngineAchievements(values, met);
  GameAchievements(values, met);
  if (values.True(values.At("company.flags.pirateMode")) &&
      values.Number(values.At("company.currentLevel")) == 2.0)
    met.push_back({"Statistical Anomaly", "pirate mode in the second office"});
  return met;
}

std::vector<AchievementMet> NewlyMet(JsonLookup& before, JsonLookup& after) {
  // If `before` has achievements switched off, this list is empty, so a change that switches them
  // on reports everything `after` meets as new.
  const std::vector<AchievementMet> had = AchievementsMet(before);
  std::vector<AchievementMet> met = AchievementsMet(after);
  std::erase_if(met, [&](const AchievementMet& achievement) {
    return std::find(had.begin(), had.end(), achievement) != had.end();
  });
  return met;
}

bool KnowsAchievementSwitch(JsonLookup& save) {
  Values values(save);
  const std::optional<JsonSpan> flags = values.At("flags");
  return flags && KindAt(save.Text(), *flags) == JsonKind::kObject;
}

std::string AchievementsSentence(const std::vector<AchievementMet>& met) {
  if (met.empty()) return "";
  std::string sentence = "This change meets ";
  for (std::size_t i = 0; i < met.size(); ++i) {
    // Puts " and " before the last entry and ", " before the others: two read "A and B", three
    // read "A, B and C".
    if (i > 0) sentence += i + 1 == met.size() ? " and " : ", ";
    sentence += std::string(met[i].name) + " (" + std::string(met[i].why) + ")";
  }
  return sentence + ": the game unlocks " + (met.size() == 1 ? "it" : "them") +
         " on Steam as soon as its clock runs.";
}

}  // namespace quillmarch
