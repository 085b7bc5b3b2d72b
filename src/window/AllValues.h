#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/WriteSlot.h"
#include "save/JsonTree.h"
#include "save/Unlock.h"

namespace quillmarch::window {

// The All values dialog: its title, and the main window's button that opens it.
inline constexpr std::string_view kAllValuesTitle = "All values / Все значения";

// The dialog's captions: the search box, the three lists, the tree's columns (the named
// values' are their rows', kNamedValues).
inline constexpr std::string_view kAllValuesSearchLabel = "Search / Поиск";
inline constexpr std::string_view kResearchListLabel = "Research / Исследования";
inline constexpr std::string_view kLicenceListLabel = "Licences / Лицензии";
inline constexpr std::string_view kTopicListLabel = "Topics / Темы";
inline constexpr std::array<std::string_view, 3> kAllValuesColumns{"Name", "Kind", "Value"};
// The least rows of the tree shown without scrolling: few enough for the dialog to fit a
// 768-pixel screen at 125%.
inline constexpr int kAllValuesTreeRowsShown = 10;

// What the All values dialog shows of a save: every value as a tree, the named values and the
// lists of what unlock can give.
struct AllValues {
  std::vector<JsonNode> tree;  // the whole save, in the text's order (depth gives the nesting)
  // Each named value, in kNamedValues' order: its JSON text ("0" for a member the game adds
  // when used, where the save has none yet); none where the save has no place for it (the
  // hype of a game in development, without one), its box disabled and `refusal` saying why.
  struct Named {
    std::optional<std::string> value;
    std::string refusal;
  };
  std::vector<Named> named;
  UnlockChoices choices;
};

// What the save at `save` (UTF-8) gives the dialog.
AllValues AllValuesOf(std::string_view save);

// The rows of `tree` that the search box keeps: each node the command line's `search` finds
// `needle` at (NodeHolds), with every node above it so that it can be reached; every row for
// an empty needle.
std::vector<std::size_t> FilterTree(const std::vector<JsonNode>& tree, std::string_view needle);

// One row of the tree: its columns' texts, and the text its editor starts from (a text
// decoded and whole); an object or array is no row the player edits.
struct TreeRow {
  std::string name;   // the member's name, "[3]" for an element, "(the save)" for the root
  std::string kind;   // "number", "array, 12 elements", ...
  std::string value;  // a value as shown; an array's element labels; "" for an object
  std::string editText;
  bool editable = false;
  bool shadowed = false;  // a member the game ignores: greyed, never edited
};
TreeRow RowOf(const JsonNode& node);

// Whether the editor of the node's value takes a typed character: a whole number digits and
// '-', any other number the characters of JavaScript's numbers too ('.', 'e', 'E', '+');
// texts, true/false and null anything. Backspace, Ctrl+A and Ctrl+C always pass, as in the
// main window's boxes.
bool PassesValueKeyFilter(const JsonNode& node, char32_t typed);

// The node's path as the dialog and the report show it ("company.staff[1].dF").
std::string PathOf(const JsonNode& node);
// The row of `tree` at `path` (as PathOf gives it); none where there is no such row.
std::optional<std::size_t> RowAt(const std::vector<JsonNode>& tree, std::string_view path);

// What the player asks for in the dialog: values typed into the tree by their paths, the named
// values' boxes changed (kNamedValues' order; none: left as it is), and the ids newly ticked in
// the three lists.
struct AllValuesEdits {
  struct Typed {
    std::string path;
    std::string text;
  };
  std::vector<Typed> values;
  std::vector<std::optional<std::string>> named;
  std::vector<std::string> research;
  std::vector<std::string> platforms;
  std::vector<std::string> topics;
};

// What the player has left in the dialog, as both views keep it: the texts typed into rows of
// the tree (by their index in AllValues::tree, kept while the search hides a row), the named
// values' boxes (kNamedValues' order), and the ticks of the three lists (in UnlockChoices'
// order).
struct AllValuesForm {
  std::map<std::size_t, std::string> typed;
  std::vector<std::string> named;
  std::vector<bool> research;
  std::vector<bool> platforms;
  std::vector<bool> topics;
};
// The form the dialog opens with: no text typed, the named boxes showing the save's values, the
// ids the company holds ticked (and not to be unticked: unlock gives, it never takes).
AllValuesForm FormOf(const AllValues& shown);
// What the form asks for: the rows whose text differs from what their editor started with,
// a named box changed, each id newly ticked.
AllValuesEdits EditsOf(const AllValues& shown, const AllValuesForm& form);

// Whether the box of named value `named` (an index into kNamedValues) takes a typed character:
// what its rule writes numbers with (the hype values: digits and a full stop), with Backspace,
// Ctrl+A and Ctrl+C.
bool PassesNamedKeyFilter(std::size_t named, char32_t typed);

// The name of the label that says why a named value's box is disabled: "hypeRefusal" for
// "hypeEdit".
std::string RefusalControlOf(const NamedValue& named);

// A typed value the dialog marks in place: its path and the reason, the player's text kept.
struct RefusedValue {
  std::string path;
  std::string reason;
  friend bool operator==(const RefusedValue&, const RefusedValue&) = default;
};

// The one change the dialog's OK asks for. Each typed value is judged against the value shown
// (as `set` judges it: its kind kept, a whole number whole); the first refused is named in
// `refused` and thrown, before anything is written.
SaveEdits SaveEditsOf(const AllValues& shown, const AllValuesEdits& edits,
                      std::optional<RefusedValue>& refused);

}  // namespace quillmarch::window
