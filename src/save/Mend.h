#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmarch {

// The mends of one save (UTF-8): each fault of the game's load check that has one sound answer
// (LoadFinding::Mend), made through one edit, and those that have none, left alone.
struct SaveMends {
  std::vector<std::string> done;       // "PATH: removed (why)", "PATH: made an empty list (why)"
  std::vector<std::string> leftAlone;  // the errors no mend answers, "PATH: why"
  std::optional<std::string> result;   // the mended text; none where nothing is mended
};

// `taken`: which of the mends, in the order listed, are made (all where none is given); each is
// listed either way ("PATH: left as it is (why)" for one not taken). A text that is no JSON is
// never guessed at: its fault is left alone.
SaveMends MendSave(std::string_view save, const std::optional<std::vector<bool>>& taken = {});

}  // namespace quillmarch
