#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "locate/StoreFinder.h"
#include "window/LastRead.h"

namespace quillmarch::window {

// The texts of the window's reports, in one place.

// The way out where no store is found: the window's own (the command line names --path).
inline constexpr std::string_view kNameTheStoreInTheWindow = "Name the store file with My Path.";

// The Offline button's tooltip: the store found, and its Steam Cloud folder.
std::string OfflineTipOf(const StoreSearch& search);
// A report's box grows with its longest line: a word longer than 100 bytes (a 400-digit
// value) keeps its start and end around an ellipsis, so the box stays within the screen. A
// file's path (a word with a '/' or '\\') stays whole.
std::string WithLongWordsCut(std::string_view text);
// Lines joined, each word cut as above.
std::string Lines(const std::vector<std::string>& lines);
// The note on a store named by hand that looks like a Steam build's and has no cloud copies.
void AddCloudNote(const CommandTarget& target, std::vector<std::string>& details);

}  // namespace quillmarch::window
