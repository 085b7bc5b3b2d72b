/*
 * Checks a save's grammar and indexes it in one pass, then settles whether it is damaged, stopping
 * at the first cause found.
 */
#include "save/SaveDocument.h"

namespace quillmarch {
namespace {

JsonLookup Walked(EncodedText text, std::optional<JsonFault>& fault, bool& compact) {
  JsonIndex index;
  JsonGrammarVerdict verdict = CheckJsonGrammar(text, &index);
  fault = std::move(verdict.fault);
  compact = verdict.compact;
  return JsonLookup(text, std::move(index));
}

}  // namespace

// Walked fills fault_ and compact_ while lookup_ is being built, so both must stay declared before
// lookup_: otherwise their own initializers would run later and wipe the results.
SaveDocument::SaveDocument(EncodedText text)
    : text_(text), lookup_(Walked(text, fault_, compact_)) {
  if (fault_) {
    damage_ = SaveDamage{FaultText(*fault_), true};
    return;
  }
  // The empty path stands for the whole text.
  const std::optional<FoundValue> whole = lookup_.TryFind({});
  if (!whole || KindAt(text_, whole->span) != JsonKind::kObject) {
    damage_ = SaveDamage{"it is no JSON object", false};
    return;
  }
  const std::optional<FoundValue> company = lookup_.TryFind({{"company"}});
  if (!company)
    damage_ = SaveDamage{"it has no company", false};
  else if (KindAt(text_, company->span) != JsonKind::kObject)
    damage_ = SaveDamage{"its company is no object", false};
}

std::optional<SaveDamage> FindSaveDamage(EncodedText save) { return SaveDocument(save).Damage(); }

}  // namespace quillmarch
