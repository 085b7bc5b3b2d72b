#pragma once

#include <string_view>
#include <vector>

#include "save/ValueEdit.h"

namespace quillmarch {

// What differs between two JSON texts (UTF-8), one change a value: objects member by member
// (the last of a name counts, as JSON.parse takes it), arrays element by element, an element
// added or removed shown once rather than every element after it as changed. A change's
// `before` is "" where `after` added the value, its `after` "" where it removed it. Only the
// values' texts count: white space between them does not.
std::vector<ValueChange> DiffJson(std::string_view before, std::string_view after);

}  // namespace quillmarch
