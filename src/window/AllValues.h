#pragma once

#include <cstddef>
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

// What the All values dialog shows of a save: every value as a tree, the named values and the
// lists of what unlock can give.
struct AllValues {
  std::vector<JsonNode> tree;  // the whole save, in the text's order (depth gives the nesting)
  // The hype of the game in development; none: its box is disabled, `hypeRefusal` saying why.
  std::optional<std::string> hype;
  std::string hypeRefusal;
  std::string nextGameHype;  // "0" where the save has none yet (the game adds it when used)
  UnlockChoices choices;
};

// What the save at `save` (UTF-8) gives the dialog.
AllValues AllValuesOf(std::string_view save);

// The rows of `tree` that the search box keeps: each node the command line's `search` finds
// `needle` at (NodeHolds), with every node above it so that it can be reached; every row for
// an empty needle.
std::vector<std::size_t> FilterTree(const std::vector<JsonNode>& tree, std::string_view needle);

// The node's path as the dialog and the report show it ("company.staff[1].dF").
std::string PathOf(const JsonNode& node);

// What the player asks for in the dialog: values typed into the tree by their paths, the two
// hype boxes, and the ids newly ticked in the three lists.
struct AllValuesEdits {
  struct Typed {
    std::string path;
    std::string text;
  };
  std::vector<Typed> values;
  std::optional<std::string> hype;
  std::optional<std::string> nextGameHype;
  std::vector<std::string> research;
  std::vector<std::string> platforms;
  std::vector<std::string> topics;
};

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
