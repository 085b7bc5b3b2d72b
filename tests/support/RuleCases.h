#pragma once

// Values each rule of the one table refuses, named by the door that sets them: the command
// line's write option, the path `set` and the All values dialog take. Every door must refuse
// each in the same words (ValueRules.h), so that they cannot drift apart again.
#include <array>
#include <string_view>

namespace quillmarch::test {

struct RuleCase {
  std::string_view option;  // write's option; "" where write has none
  std::string_view path;
  std::string_view value;
  std::string_view refusal;  // the failure's message, without its full stop
};

inline constexpr auto kRuleCases = std::to_array<RuleCase>({
    {"--fans", "company.fans", "-5",
     "Out of range for fans: \"-5\" is not a whole number of 0 or more"},
    {"--research-points", "company.researchPoints", "1.5",
     "Out of range for research points: \"1.5\" is not a whole number of 0 or more"},
    {"--speed-factor", "company.staff[0].speedF", "0",
     "Out of range for speed factor: \"0\" is not above 0"},
    {"--research-factor", "company.staff[0].researchF", "-0.5",
     "Out of range for research factor: \"-0.5\" is not above 0"},
    {"--cash", "company.cash", "1e999",
     "Out of range for cash: \"1e999\" is beyond ±1.7976931348623157e308, the largest number "
     "the game holds"},
    {"--hype", "company.currentGame.hypePoints", "-1",
     "Out of range for hype: \"-1\" is not 0 or more"},
    {"--next-game-hype", "company.flags.nextGameHypeBonus", "-5",
     "Out of range for next game's hype: \"-5\" is not 0 or more"},
    {"", "company.staff[1].dF", "0",
     "Out of range for design factor of staff 1: \"0\" is not above 0"},
    {"", "version", "9",
     "Out of range for save format: \"9\" is no save format the game loads: it loads 1 to 8"},
});

// A save every case above can be tried on: each value is there and keeps its rule.
inline constexpr std::string_view kRuleCaseSave =
    R"({"version":8,"company":{"name":"Rules","cash":100,"fans":10,"researchPoints":5,)"
    R"("flags":{"nextGameHypeBonus":0},"currentGame":{"hypePoints":3},)"
    R"("staff":[{"id":0,"name":"A","dF":0.5,"tF":0.5,"speedF":0.5,"researchF":0.5},)"
    R"({"id":"b","name":"B","dF":0.5,"tF":0.5,"speedF":0.5,"researchF":0.5}]}})";

}  // namespace quillmarch::test
