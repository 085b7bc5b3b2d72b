/*
 * Finds a field's rule by its parsed path and judges typed numbers by it; fields of other kinds
 * pass unjudged.
 */
#include "save/NumberRules.h"

#include "save/JsonPath.h"
#include "save/ValueRules.h"

namespace quillmarch {

const ValueRule* RuleOfField(const SaveField& field) { return RuleAt(ParseJsonPath(field.path)); }

void CheckGameCanHold(const SaveField& field, std::string_view typed) {
  if (field.kind == FieldKind::kNumber) CheckNumberAgainst(RuleOfField(field), field.label, typed);
}

}  // namespace quillmarch
