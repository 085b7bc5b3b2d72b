#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Failure.h"
#include "save/EncodedText.h"
#include "save/JsonGrammar.h"
#include "save/SaveDocument.h"

namespace quillmarch {

// What the game's load would make of a save, as far as its script can be followed without
// running it: an error where it would fail to load or break soon after, a warning where it
// would go on but lose or keep something odd.
struct LoadFinding {
  enum class Severity { kError, kWarning };
  Severity severity;
  std::string path;  // the value's path, dotted ("company.topics[3]"); "" the whole save
  std::string message;
  friend bool operator==(const LoadFinding&, const LoadFinding&) = default;
};

// The game's load check of a save's JSON text (UTF-8): the save format (version 1 to 8), the
// company's members the game reads as arrays without a check, the ids the game knows (an
// unknown one is a warning where the save lists mods, which may add ids), no id in both lists
// of a pair (research done and available, platforms licensed and available), and the staff:
// no more than the office holds, each at a desk of its own that the office has.
std::vector<LoadFinding> CheckSave(std::string_view save);
// The same for the save as it lies, in either encoding: only the members the check reads are
// converted.
std::vector<LoadFinding> CheckSave(EncodedText save, GrammarChecked checked = GrammarChecked::kNo);
// The same through a save's document, whose lookup serves the check's every member and list.
std::vector<LoadFinding> CheckSave(SaveDocument& save);

bool HasErrors(const std::vector<LoadFinding>& findings);

// An edit after which the game would not load the save; each front end says how to write it
// anyway.
class UnloadableEdit : public Failure {
 public:
  using Failure::Failure;
};

// Throws UnloadableEdit naming each error the edit from `before` to `after` brings, or, where
// it brings none, each warning (an id the game would drop): findings `before` had already are
// not the edit's, so that a save the game calls corrupt can be mended a value at a time.
void CheckEditLoads(std::string_view before, std::string_view after);
void CheckEditLoads(EncodedText before, EncodedText after,
                    GrammarChecked checked = GrammarChecked::kNo);
// The same from the document of the save before, checked already, to a result of the edit
// engine (whose values are checked JSON).
void CheckEditLoads(SaveDocument& before, EncodedText after);

}  // namespace quillmarch
