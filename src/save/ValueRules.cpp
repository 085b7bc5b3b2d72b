/*
 * Checks save values against kValueRules, the table of what the game reads at which path. RuleAt
 * finds the rule for a path, and the other functions take that rule, so one lookup can serve the
 * label, the kind check, the number check and the typing filter. The Check functions throw
 * Failure, while RuleBroken returns its reason as text; both take their wording for ranges from
 * RangeBroken. Nothing here keeps state.
 */
#include "save/ValueRules.h"

#include <cmath>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/Text.h"

namespace quillmarch {
namespace {

// Walks the pattern and the path together, one path step per name or "[*]". "company.staff[*].dF"
// needs exactly four steps: company, staff, an index, dF. A longer or shorter path does not match.
bool Matches(std::string_view pattern, const JsonPath& path) {
  std::size_t step = 0;
  std::size_t at = 0;
  while (at < pattern.size()) {
    if (step == path.size()) return false;
    if (pattern[at] == '[') {
      // "[*]": any index.
      at += 3;
      if (!path[step].indexOnly &&
          path[step].name.find_first_not_of("0123456789") != std::string::npos)
        return false;
    } else {
      // The last name has no "." or "[" after it, so the npos from the search is cut back to the
      // pattern's end.
      const std::size_t end = std::min(pattern.find_first_of(".[", at), pattern.size());
      if (path[step].name != pattern.substr(at, end - at)) return false;
      at = end;
    }
    ++step;
    if (at < pattern.size() && pattern[at] == '.') ++at;
  }
  return step == path.size();
}

// Why a number breaks a range: "" where it keeps it.
std::string_view RangeBroken(ValueRange range, double value) {
  switch (range) {
    case ValueRange::kAny:
      return "";
    case ValueRange::kCount:
      return value < 0 || std::floor(value) != value ? "is not a whole number of 0 or more" : "";
    case ValueRange::kAboveZero:
      return value > 0 ? "" : "is not above 0";
    case ValueRange::kZeroOrMore:
      return value >= 0 ? "" : "is not 0 or more";
    case ValueRange::kSaveFormat:
      return value >= 1 && value <= 8 && std::floor(value) == value
                 ? ""
                 : "is no save format the game loads: it loads 1 to 8";
  }
  return "";
}

}  // namespace

const ValueRule* RuleAt(const JsonPath& path) {
  // The first matching rule wins. The pointer leads into the constant table, so it stays valid for
  // the whole run.
  for (const ValueRule& rule : kValueRules) {
    if (Matches(rule.pattern, path)) return &rule;
  }
  return nullptr;
}

std::string LabelAt(const ValueRule* rule, const JsonPath& path, std::string_view shownPath) {
  if (rule == nullptr) return std::string(shownPath);
  std::string label(rule->label);
  // The founder's factors are the six values' own ("speed factor"); another member's say whose.
  if (std::string_view(rule->pattern).starts_with("company.staff[*]") && path.size() > 2 &&
      path[2].name != "0")
    label += " of staff " + path[2].name;
  return label;
}

void CheckNumberAgainst(const ValueRule* rule, std::string_view label, std::string_view typed) {
  const auto refuse = [&](std::string_view why) {
    throw Failure("Out of range for " + std::string(label) + ": \"" + std::string(typed) + "\" " +
                  std::string(why));
  };
  const double value = JsonNumberValue(TrimJsonSpace(typed));
  // The game would load an infinity, and its next save would write null in its place.
  if (std::isinf(value))
    refuse("is beyond ±1.7976931348623157e308, the largest number the game holds");
  // The infinity check stands before this return so that it also covers values without a rule.
  if (rule == nullptr) return;
  if (const std::string_view why = RangeBroken(rule->range, value); !why.empty()) refuse(why);
}

void CheckKindAgainst(const ValueRule* rule, std::string_view label, JsonKind kind) {
  if (rule == nullptr || rule->kind == kind) return;
  throw Failure("Not " + AKindName(rule->kind) + " for " + std::string(label) +
                ": the game reads " + AKindName(rule->kind) + " there");
}

std::optional<std::string> RuleBroken(const ValueRule& rule, std::string_view json) {
  const JsonKind kind = KindOf(json);
  // The kind comes first, because only a number has a range to check.
  if (kind != rule.kind)
    return "is " + AKindName(kind) + " where the game reads " + AKindName(rule.kind);
  if (kind != JsonKind::kNumber) return std::nullopt;
  const double value = JsonNumberValue(json);
  if (std::isinf(value)) return std::string("is beyond the largest number the game holds");
  const std::string_view why = RangeBroken(rule.range, value);
  if (why.empty()) return std::nullopt;
  return std::string(why);
}

// Judges one character on its own, not the text so far. The set can be narrower than the range:
// hype of "1e3" would pass RangeBroken, but its "e" is not taken here.
bool TakesTyped(const ValueRule& rule, char32_t typed) {
  if (typed >= U'0' && typed <= U'9') return true;
  // What the range's numbers are written with beyond their digits.
  std::string_view beyond;
  switch (rule.range) {
    case ValueRange::kAny:
      beyond = "-.eE+";
      break;
    case ValueRange::kCount:
    case ValueRange::kSaveFormat:
      break;
    case ValueRange::kAboveZero:
    case ValueRange::kZeroOrMore:
      beyond = ".";
      break;
  }
  // The bound must come before the cast: U+012E cut to one byte would be 0x2E, a full stop.
  return typed < 0x80 && beyond.find(static_cast<char>(typed)) != std::string_view::npos;
}

}  // namespace quillmarch
