#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/JsonPath.h"

namespace quillmarch {

// The one way a JSON text changes: values given new JSON text, members added or removed by
// path, each found in the text as it is and gathered, then made in one pass in the text's own
// encoding. Every byte no edit covers stays as it was, so a save keeps its spacing, its order
// and every value nobody asked to change. The lookup (and its text) must outlive the edit.
//
// Two edits may not cover one place: the second is refused, naming both, for the result of
// one would be lost in the other (a value set inside an object that is set whole).
class SaveEdit {
 public:
  explicit SaveEdit(JsonLookup& lookup) : lookup_(lookup) {}

  JsonLookup& Lookup() const { return lookup_; }

  // Gives the value at `path` the JSON text `json` (UTF-8). Throws the lookup's Failure where
  // the path is not there. False, and nothing kept, where the value is written so already.
  bool Set(const JsonPath& path, std::string_view json);
  // The same for a value whose whole span is known (a string's quotation marks included);
  // `where` names it in a refusal.
  bool SetAt(JsonSpan span, std::string_view json, std::string_view where);
  // Gives the object at `object` the member `name` with `json`: the last member of that name
  // (the one JSON.parse keeps), or, where there is none and `add` says so, a new member after
  // the last. Throws where there is no object at `object`; false where nothing changes.
  bool SetMember(const JsonPath& object, std::string_view name, std::string_view json,
                 bool add = true);
  // Removes every member `name` of the object at `object`, the commas between the members kept
  // right; false where it has none.
  bool RemoveMember(const JsonPath& object, std::string_view name);
  // Removes the elements of the array at `array` whose indexes `indexes` lists (in any order,
  // each once), the commas between the others kept right; false where none is there.
  bool RemoveElements(const JsonPath& array, std::vector<std::size_t> indexes);

  // Whether anything would change: a dry run's answer.
  bool Changes() const { return !edits_.empty(); }
  // The text with every edit made, built once at its final size, in its own encoding; none
  // where nothing changes.
  std::optional<std::string> Result() const;
  // The edits made in `text` itself, a copy of the text looked into (the last one first, so
  // that the others' places hold): a big text whose edits keep its size is never copied.
  void ApplyTo(std::string& text) const;

 private:
  struct Edit {
    std::size_t begin;  // bytes [begin, end) of the text; begin == end inserts
    std::size_t end;
    std::string bytes;  // in the text's encoding
    std::string where;
  };
  void Add(Edit edit);

  JsonLookup& lookup_;
  std::vector<Edit> edits_;  // in the order of the text; none overlapping
};

}  // namespace quillmarch
