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
  // kNewerGame: the save's format is above kNewestFormat, the one finding of such a save.
  enum class Severity { kError, kWarning, kNewerGame };
  Severity severity;
  std::string path;  // the value's path, dotted ("company.topics[3]"); "" the whole save
  std::string message;
  // The one sound answer to the finding, where it has one (a rescue's mends):
  // - kRemoveElement: an element of a list where the game keeps an empty entry for what it
  //   cannot place (an unknown platform or topic, an element that is no object);
  // - kEmptyArray: a list the game reads without a guard that is missing or no array.
  enum class Mend { kNone, kRemoveElement, kEmptyArray };
  Mend mend = Mend::kNone;
  // An id the game does not know: it may come from a mod the save was made with.
  bool unknownId = false;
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

// A finding as a report says it: "company.topics[3]: <message>" ("the save: ..." for the whole).
std::string FindingText(const LoadFinding& finding);

// The mods a save was made with (`company.mods`), each named by its id (else its name, else
// its JSON text), in the save's order; none where it lists none.
std::vector<std::string> ModsOf(JsonLookup& lookup);
// "the mod gdt-modAPI", "the mods gdt-modAPI and cheats": how the mods are named in a sentence.
std::string ModsWords(const std::vector<std::string>& mods);
// What ids the game does not know are said to be where the save was made with mods.
inline constexpr std::string_view kLikelyFromAMod = "likely from a mod that is not installed";

// The newest save format this program knows; the game migrates 1 to 7 up to it on load.
inline constexpr int kNewestFormat = 8;

// The format a save names where it is a whole number above kNewestFormat, as the save writes
// it: a newer game wrote it (the game that wrote format 8 refuses every other one, and whether
// a newer build writes 9 is not known), not a damaged one. None for any other save.
std::optional<std::string> NewerFormat(SaveDocument& save);
// The same through a lookup of a text known to be JSON.
std::optional<std::string> NewerFormat(JsonLookup& lookup);
// What is said of such a save, wherever it is shown: "written by a newer version of the game:
// save format 9; this editor knows formats 1 to 8, so it changes nothing in it".
std::string NewerFormatWords(std::string_view format);

// The refusal of a change to such a save: no option writes it, --force included.
class NewerSaveFormat : public Failure {
 public:
  using Failure::Failure;
};
// Throws NewerSaveFormat for a save of a newer format, naming `whose` ("Slot 1's save").
void RefuseNewerFormat(SaveDocument& save, std::string_view whose);
void RefuseNewerFormat(JsonLookup& lookup, std::string_view whose);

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
