// Setting a value by its path, on arbitrary saves, paths and values. Never a crash; a set is
// refused, or gives a text that the independent reader parses, that differs from the save
// only at that path, and whose value there reads back (by the path) as the change says.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Json.h"
#include "common/Failure.h"
#include "encoding/Utf8.h"
#include "save/JsonPath.h"
#include "save/ValueEdit.h"

namespace {

using quillmarch::fuzz::Take;

using quillmarch::fuzz::Json;

// A value the path can name: where it lies in the reader's tree, and its JSON Pointer.
struct Candidate {
  const Json* node;
  std::string pointer;
};

std::string Escaped(std::string_view name) {
  std::string text;
  for (const char c : name) {
    if (c == '~') {
      text += "~0";
    } else if (c == '/') {
      text += "~1";
    } else {
      text += c;
    }
  }
  return text;
}

// Every value below `node` a path reaches: of members of one name, the last (JSON.parse's).
void Collect(const Json& node, const std::string& pointer, std::vector<Candidate>& out, int depth) {
  if (depth > 64) return;
  if (node.kind == Json::Kind::kArray) {
    for (std::size_t i = 0; i < node.items.size(); ++i) {
      const std::string path = pointer + "/" + std::to_string(i);
      out.push_back({&node.items[i], path});
      Collect(node.items[i], path, out, depth + 1);
    }
  } else if (node.kind == Json::Kind::kObject) {
    for (std::size_t i = 0; i < node.items.size(); ++i) {
      bool last = true;
      for (std::size_t j = i + 1; j < node.keys.size(); ++j)
        last = last && node.keys[j] != node.keys[i];
      if (!last) continue;
      const std::string path = pointer + "/" + Escaped(node.keys[i]);
      out.push_back({&node.items[i], path});
      Collect(node.items[i], path, out, depth + 1);
    }
  }
}

// Whether `after` is `before` but at `target` (a node of `before`).
bool SameBut(const Json& before, const Json& after, const Json* target) {
  if (&before == target) return true;
  if (before.kind != after.kind || before.text != after.text || before.keys != after.keys ||
      before.items.size() != after.items.size())
    return false;
  for (std::size_t i = 0; i < before.items.size(); ++i) {
    if (!SameBut(before.items[i], after.items[i], target)) return false;
  }
  return true;
}

// The node at a candidate's place in another tree of the same shape.
const Json* Counterpart(const Json& before, const Json& after, const Json* target) {
  if (&before == target) return &after;
  for (std::size_t i = 0; i < before.items.size() && i < after.items.size(); ++i) {
    if (const Json* found = Counterpart(before.items[i], after.items[i], target)) return found;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two bytes choosing the value, a flags byte (bit 0: --change-type), a length byte and that
  // many bytes of the value as typed; the rest is the save.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::uint64_t choice = Take(input, 2);
  const bool changeType = (Take(input, 1) & 1U) != 0;
  const std::size_t length = std::min<std::size_t>(Take(input, 1), input.size());
  const std::string typed(input.substr(0, length));
  input.remove_prefix(length);
  const std::string_view save = input;

  const std::optional<Json> before = quillmarch::fuzz::ParseJson(save);
  std::vector<Candidate> candidates;
  if (before) Collect(*before, "", candidates, 0);
  // A path into a value the reader saw, or (without one) a path made of the typed bytes.
  const std::string path =
      candidates.empty() ? "/" + typed : candidates[choice % candidates.size()].pointer;
  quillmarch::EditedValues edited;
  try {
    edited = quillmarch::SetValues(save, {{path, typed}}, changeType);
  } catch (const quillmarch::Failure&) {
    return 0;  // refused
  }
  if (!edited.text) return 0;  // nothing to change
  // A text the reader refuses, or a path to nothing the reader saw, was taken.
  if (!before || candidates.empty()) __builtin_trap();
  const std::optional<Json> after = quillmarch::fuzz::ParseJson(*edited.text);
  if (!after) __builtin_trap();
  const Json* target = candidates[choice % candidates.size()].node;
  if (!SameBut(*before, *after, target)) __builtin_trap();
  // The value there reads back by its path as the change says, and as the reader reads it.
  const quillmarch::FoundValue found =
      quillmarch::JsonLookup({*edited.text, quillmarch::TextEncoding::kUtf8})
          .Find(quillmarch::ParseJsonPath(path));
  const std::string_view written(edited.text->data() + found.span.begin,
                                 found.span.end - found.span.begin);
  if (edited.changes.size() != 1 || written != edited.changes[0].after) __builtin_trap();
  const std::optional<Json> value = quillmarch::fuzz::ParseJson(written);
  const Json* there = Counterpart(*before, *after, target);
  if (!value || there == nullptr || !(*value == *there)) __builtin_trap();
  // Set where the store's UTF-16LE text lies, the same edit makes the same text.
  const std::string stored = quillmarch::Utf16LeOfUtf8(save);
  const quillmarch::EditedValues inStored =
      quillmarch::SetValues(quillmarch::EncodedText{stored, quillmarch::TextEncoding::kUtf16Le},
                            {{path, typed}}, changeType);
  if (!inStored.text || *inStored.text != quillmarch::Utf16LeOfUtf8(*edited.text) ||
      inStored.changes != edited.changes)
    __builtin_trap();
  return 0;
}
