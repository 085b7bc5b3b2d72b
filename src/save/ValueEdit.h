#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Failure.h"
#include "save/JsonGrammar.h"
#include "save/JsonPath.h"
#include "save/SaveEdit.h"

namespace quillmarch {

// One value a player sets by its path: the path as given, and the value as typed (JSON text;
// plain text where the value there now is a text).
struct ValueEdit {
  std::string path;
  std::string value;
  // A value the game reads when present, such as a flag: a number is added where the object
  // holding it lacks it.
  bool addNumber = false;
  // Said instead of the missing step when the path is not there ("There is no game in
  // development"); "" names the step.
  std::string missing = {};
};

// A value the editor offers by name beside the six: an option of `write` and a box of the All
// values dialog. One row each, which the command line's options and both windows read; what
// the value may hold is its rule's (ValueRules.h), found by its path.
struct NamedValue {
  std::string_view option;   // write's option: "--hype"
  std::string_view control;  // the box's name in both windows: "hypeEdit"
  std::string_view caption;  // the box's label in both windows
  std::string_view path;     // where the save holds it
  // A member the game reads where it is there (a flag): made, as a number, where its object
  // lacks it. Otherwise a value whose place is not there is refused with `missing`.
  bool addNumber;
  std::string_view missing;
};

// The hype of the game in development, and the hype the next game starts with (added to it
// when the game is made).
inline constexpr auto kNamedValues = std::to_array<NamedValue>({
    {"--hype", "hypeEdit", "Hype / Хайп", "company.currentGame.hypePoints", false,
     "There is no game in development in this save: hype belongs to the game being made "
     "(the next game's hype can be set instead)"},
    {"--next-game-hype", "nextGameHypeEdit", "Next game's hype / Хайп следующей игры",
     "company.flags.nextGameHypeBonus", true, ""},
});

// The edit that gives the named value `value` (typed, as for `set`).
ValueEdit NamedEdit(const NamedValue& named, std::string value);

// One value an edit changed: its path as shown, its JSON text before ("" where the edit added
// it) and after.
struct ValueChange {
  std::string path;
  std::string before;
  std::string after;
  friend bool operator==(const ValueChange&, const ValueChange&) = default;
};

// A value given of another kind than the one there (a text for a number, a fraction for a
// whole number): refused unless the player asks for the change of kind, which each front
// end words its own way.
class KindChangeRefused : public Failure {
 public:
  using Failure::Failure;
};

struct EditedValues {
  std::optional<std::string> text;  // none: nothing changed
  std::vector<ValueChange> changes;
};

// Sets each value of `edits`, in order, in the JSON text `save` (UTF-8): only the value's own
// bytes change. A member or element that is not there is never made. A value keeps its kind
// (number, text, true/false, null, object, array) and a whole number stays whole, unless
// `changeType`; a number is written as the game's JavaScript writes it, and one JavaScript
// would read as an infinity is refused; an object or array is written compact. Throws a
// Failure naming the path and what is wrong; a path given twice is refused.
EditedValues SetValues(std::string_view save, const std::vector<ValueEdit>& edits, bool changeType);
// The same in the save as it lies, in either encoding; the edited text is in that encoding,
// and the changes are told in UTF-8.
EditedValues SetValues(EncodedText save, const std::vector<ValueEdit>& edits, bool changeType,
                       GrammarChecked checked = GrammarChecked::kNo);
// The same gathered into `edit` with the other edits of one change (of a text checked
// already); the changes it makes. A value inside another one set is refused.
std::vector<ValueChange> SetValues(SaveEdit& edit, const std::vector<ValueEdit>& edits,
                                   bool changeType);

// Whether these changes may change what the six fields show: a value set is a field's own or
// holds one (the company, its staff, the founder). Where none does, the fields read as before.
bool ReachesFields(const std::vector<ValueChange>& changes);

// The JSON text that `given` makes of the value `current` (JSON text) under the rules above;
// `path` names the value in a refusal.
std::string NewValueText(std::string_view current, std::string_view given, bool changeType,
                         std::string_view path);

}  // namespace quillmarch
