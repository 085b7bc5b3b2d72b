#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "save/JsonPath.h"

namespace quillmarch {

// What the game can do with a number it reads back, from its script (save-fields.md §2.4):
// - kAny: any finite number (cash: saves carry debts and fractions);
// - kCount: a whole number of 0 or more (fans, research points);
// - kAboveZero: above 0 (a staff factor of 0 or less stalls the member's work);
// - kZeroOrMore: 0 or more, fractions kept (hype: negative hype takes sales away);
// - kSaveFormat: a save format the game migrates, a whole number from 1 to 8.
enum class ValueRange { kAny, kCount, kAboveZero, kZeroOrMore, kSaveFormat };

// One rule of the one table every door consults (the window's boxes and dialogs, write, set,
// the staff edit, hype, import, check): the values it covers, by a path pattern in the dotted
// form where "[*]" stands for any index; how messages name them; what the game reads there.
struct ValueRule {
  std::string_view pattern;
  std::string_view label;
  JsonKind kind;
  ValueRange range = ValueRange::kAny;
};

inline constexpr auto kValueRules = std::to_array<ValueRule>({
    {"version", "save format", JsonKind::kNumber, ValueRange::kSaveFormat},
    {"company.cash", "cash", JsonKind::kNumber, ValueRange::kAny},
    {"company.name", "company name", JsonKind::kText},
    {"company.fans", "fans", JsonKind::kNumber, ValueRange::kCount},
    {"company.researchPoints", "research points", JsonKind::kNumber, ValueRange::kCount},
    {"company.staff[*].dF", "design factor", JsonKind::kNumber, ValueRange::kAboveZero},
    {"company.staff[*].tF", "technology factor", JsonKind::kNumber, ValueRange::kAboveZero},
    {"company.staff[*].speedF", "speed factor", JsonKind::kNumber, ValueRange::kAboveZero},
    {"company.staff[*].researchF", "research factor", JsonKind::kNumber, ValueRange::kAboveZero},
    {"company.staff[*].experience", "experience", JsonKind::kNumber, ValueRange::kZeroOrMore},
    {"company.currentGame.hypePoints", "hype", JsonKind::kNumber, ValueRange::kZeroOrMore},
    {"company.flags.nextGameHypeBonus", "next game's hype", JsonKind::kNumber,
     ValueRange::kZeroOrMore},
    {"company.conferenceHype", "conference hype", JsonKind::kNumber, ValueRange::kZeroOrMore},
});

// The rule of the value at `path`; null where no rule covers it.
const ValueRule* RuleAt(const JsonPath& path);

// How messages name the value at `path` under `rule`: its label, with the staff member's
// index where it is not the founder's ("speed factor of staff 2"); the path itself where no
// rule covers it.
std::string LabelAt(const ValueRule* rule, const JsonPath& path, std::string_view shownPath);

// Refuses, in the words every door uses, a number (JSON text, named as the player typed it)
// that the game could not hold as the player meant it: beyond ±1.7976931348623157e308 for
// any value (JavaScript reads it as an infinity), and outside the rule's range. Throws Failure
// "Out of range for <label>: "<typed>" <why>".
void CheckNumberAgainst(const ValueRule* rule, std::string_view label, std::string_view typed);

// Refuses a value of another kind than the rule's (a text for cash), whatever the player
// asks: the game reads it as that kind. `kind` is the new value's.
void CheckKindAgainst(const ValueRule* rule, std::string_view label, JsonKind kind);

// Why the value `json` (JSON text) breaks `rule` as a save holds it; none where it keeps it.
std::optional<std::string> RuleBroken(const ValueRule& rule, std::string_view json);

// Whether a box for a number of this rule takes a typed character: a digit, or what the
// numbers its range allows are written with beyond their digits (cash a sign, a full stop and
// an exponent; a factor a full stop; a count nothing more).
bool TakesTyped(const ValueRule& rule, char32_t typed);

}  // namespace quillmarch
