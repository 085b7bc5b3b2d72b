#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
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

// The save's values as the All values dialog's tree shows them, each row a node of the save
// (a shadowed member its own row, though its path names its later twin). Rows are made a
// container at a time, as the player opens it or a search reaches it, so that a big save
// costs what is shown. Each row has an id, its place among the rows made; copies share the
// rows made.
class ValueTree {
 public:
  static constexpr std::size_t kRoot = 0;

  ValueTree() = default;
  // The save (UTF-8 JSON text, checked already by the door that read it).
  explicit ValueTree(std::string save);

  const JsonNode& Node(std::size_t id) const { return state_->nodes.at(id); }
  bool Holds(std::size_t id) const { return state_ && id < state_->nodes.size(); }
  std::optional<std::size_t> Parent(std::size_t id) const;
  static bool IsContainer(const JsonNode& node) {
    return node.kind == JsonKind::kObject || node.kind == JsonKind::kArray;
  }
  // The rows of a container's members or elements, made the first time they are asked for.
  const std::vector<std::size_t>& Children(std::size_t id) const;
  // Whether a container's rows are made yet: a view shows one whose rows are not as closed,
  // and asks for them when it is opened.
  bool Listed(std::size_t id) const;
  // The row at `path` (as PathOf gives it), made with every row above it; a shadowed member
  // is no row any path names. None where the save has no such value.
  std::optional<std::size_t> Find(std::string_view path) const;
  // The save's text, as the search walks it.
  EncodedText Text() const { return {state_->save, TextEncoding::kUtf8}; }

 private:
  struct State {
    std::string save;
    std::optional<JsonLookup> lookup;
    std::deque<JsonNode> nodes;  // a row's node stays where it is as others are made
    std::vector<std::size_t> parents;
    std::map<std::size_t, std::vector<std::size_t>> children;  // by the container's id
  };
  std::size_t Add(JsonNode node, std::size_t parent) const;
  std::shared_ptr<State> state_;
};

// One row as a view shows it, in the text's order: its id, how deep it lies, and whether it is
// a container whose rows are not made yet (shown closed, with the sign that opens it).
struct ShownRow {
  std::size_t id;
  std::size_t depth;
  bool closed;
};
// The rows a view shows for a search box holding `needle`: with none, the save and its top
// members, each container among them closed; with one, each row the command line's `search`
// finds `needle` at (NodeHolds), with every row above it so that it can be reached, all open.
std::vector<ShownRow> ShownRows(const ValueTree& tree, std::string_view needle);
// The rows a view shows when the player opens `id`: its members or elements, each container
// closed.
std::vector<ShownRow> OpenedRows(const ValueTree& tree, std::size_t id);
// The rows above `id`, outermost first: what a view opens to show it.
std::vector<std::size_t> RowsAbove(const ValueTree& tree, std::size_t id);

// What the All values dialog shows of a save: every value as a tree, the named values and the
// lists of what unlock can give.
struct AllValues {
  ValueTree tree;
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
// How a row shows a value typed into it: in the form every value is shown, a text in its
// quotation marks (typed plain, as the editor takes it, or in JSON's own), anything else as
// typed.
std::string TypedShown(const JsonNode& node, const std::string& typed);

// Whether the editor of the node's value takes a typed character: a whole number digits and
// '-', any other number the characters of JavaScript's numbers too ('.', 'e', 'E', '+');
// texts, true/false and null anything. Backspace, Ctrl+A and Ctrl+C always pass, as in the
// main window's boxes.
bool PassesValueKeyFilter(const JsonNode& node, char32_t typed);

// The node's path as the dialog and the report show it ("company.staff[1].dF").
std::string PathOf(const JsonNode& node);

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
// the tree (by their row's id in AllValues::tree, kept while the search hides a row), the named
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
