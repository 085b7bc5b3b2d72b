#include "save/NumberRules.h"

#include <cmath>
#include <string>

#include "common/Failure.h"
#include "save/Json.h"

namespace quillmarch {
namespace {

[[noreturn]] void OutOfRange(const SaveField& field, std::string_view text, std::string_view why) {
  throw Failure("Out of range for " + std::string(field.label) + ": \"" + std::string(text) +
                "\" " + std::string(why));
}

void CheckNumber(const SaveField& field, std::string_view text) {
  const double value = JsonNumberValue(text);
  // The game would load an infinity, and its next save would write null in its place.
  if (std::isinf(value))
    OutOfRange(field, text, "is beyond ±1.7976931348623157e308, the largest number the game holds");
  switch (field.rule) {
    case NumberRule::kAny:
      break;
    case NumberRule::kCount:
      if (value < 0 || std::floor(value) != value)
        OutOfRange(field, text, "is not a whole number of 0 or more");
      break;
    case NumberRule::kAboveZero:
      if (!(value > 0)) OutOfRange(field, text, "is not above 0");
      break;
  }
}

}  // namespace

void CheckGameCanHold(const SaveField& field, std::string_view typed) {
  if (field.kind == FieldKind::kNumber) CheckNumber(field, typed);
}

}  // namespace quillmarch
