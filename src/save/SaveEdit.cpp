#include "save/SaveEdit.h"

#include <algorithm>

#include "common/Failure.h"

namespace quillmarch {

bool SaveEdit::Set(const JsonPath& path, std::string_view json) {
  const FoundValue found = lookup_.Find(path);
  return SetAt(found.span, json, PathText(path, found.indexes));
}

bool SaveEdit::SetAt(JsonSpan span, std::string_view json, std::string_view where) {
  std::string bytes = lookup_.Encode(json);
  if (lookup_.Bytes(span) == bytes) return false;
  Add({span.begin, span.end, std::move(bytes), std::string(where)});
  return true;
}

bool SaveEdit::SetMember(const JsonPath& object, std::string_view name, std::string_view json,
                         bool add) {
  const FoundValue found = lookup_.Find(object);
  const std::vector<JsonMember>* members = lookup_.ObjectAt(object);
  std::string where = PathText(object, found.indexes);
  if (members == nullptr) throw Failure(where + " is no object");
  JsonPath memberPath = object;
  memberPath.push_back({std::string(name), false});
  std::vector<bool> indexes = found.indexes;
  indexes.push_back(false);
  where = PathText(memberPath, indexes);
  if (const JsonMember* member = LastMemberNamed(*members, name))
    return SetAt(member->Value(), json, where);
  if (!add) return false;
  // After the last member, or, in an empty object, before its closing brace.
  const std::string member = '"' + EscapeJsonString(name) + "\":" + std::string(json);
  const std::size_t at =
      members->empty() ? found.span.end - (lookup_.Text().encoding == TextEncoding::kUtf8 ? 1 : 2)
                       : members->back().Value().end;
  // Members added before this one stand at the same place: this one follows them with a comma,
  // and one of the same name would be a second member of that name.
  bool follows = false;
  for (const Edit& added : edits_) {
    if (added.begin != at || added.end != at) continue;
    if (added.where == where) {
      std::string refusal = where;
      refusal.append(" and ").append(where).append(
          " lie in one another: change them one at a time");
      throw Failure(refusal);
    }
    follows = true;
  }
  Add({at, at, lookup_.Encode(members->empty() && !follows ? member : ',' + member),
       std::move(where)});
  return true;
}

bool SaveEdit::RemoveMember(const JsonPath& object, std::string_view name) {
  const std::vector<JsonMember>* members = lookup_.ObjectAt(object);
  if (members == nullptr || members->empty()) return false;
  const auto end = [&](const JsonMember& member) { return member.Value().end; };
  // The members from the first one's name to the last one's value, each kept one after the
  // first kept with the comma and spacing that stood before it.
  const std::size_t begin = members->front().nameBegin;
  std::string kept;
  bool removed = false;
  bool first = true;
  for (std::size_t i = 0; i < members->size(); ++i) {
    const JsonMember& member = (*members)[i];
    if (member.name == name) {
      removed = true;
      continue;
    }
    if (!first) {
      const std::size_t before = end((*members)[i - 1]);
      kept.append(lookup_.Bytes({before, member.nameBegin}));
    }
    kept.append(lookup_.Bytes({member.nameBegin, end(member)}));
    first = false;
  }
  if (!removed) return false;
  JsonPath memberPath = object;
  memberPath.push_back({std::string(name), false});
  Add({begin, end(members->back()), std::move(kept),
       PathText(memberPath, std::vector<bool>(memberPath.size(), false))});
  return true;
}

bool SaveEdit::RemoveElements(const JsonPath& array, std::vector<std::size_t> indexes) {
  const std::optional<FoundValue> found = lookup_.TryFind(array);
  const std::vector<JsonSpan>* elements = found ? lookup_.ElementsAt(found->span) : nullptr;
  if (elements == nullptr) return false;
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::erase_if(indexes, [&](std::size_t index) { return index >= elements->size(); });
  if (indexes.empty()) return false;
  // As RemoveMember: the elements from the first to the last, each kept one after the first
  // kept with the comma and spacing that stood before it.
  std::string kept;
  bool first = true;
  auto removed = indexes.begin();
  for (std::size_t i = 0; i < elements->size(); ++i) {
    if (removed != indexes.end() && *removed == i) {
      ++removed;
      continue;
    }
    if (!first) kept.append(lookup_.Bytes({(*elements)[i - 1].end, (*elements)[i].begin}));
    kept.append(lookup_.Bytes((*elements)[i]));
    first = false;
  }
  JsonPath at = array;
  at.push_back({std::to_string(indexes.front()), true});
  std::vector<bool> stepIndexes = found->indexes;
  stepIndexes.resize(array.size(), false);
  stepIndexes.push_back(true);
  Add({elements->front().begin, elements->back().end, std::move(kept), PathText(at, stepIndexes)});
  return true;
}

std::optional<std::string> SaveEdit::Result() const {
  if (edits_.empty()) return std::nullopt;
  const std::string_view text = lookup_.Text().bytes;
  std::size_t size = text.size();
  for (const Edit& edit : edits_) size = size - (edit.end - edit.begin) + edit.bytes.size();
  std::string edited;
  edited.reserve(size);
  std::size_t copied = 0;
  for (const Edit& edit : edits_) {
    edited.append(text.substr(copied, edit.begin - copied));
    edited += edit.bytes;
    copied = edit.end;
  }
  edited.append(text.substr(copied));
  return edited;
}

void SaveEdit::ApplyTo(std::string& text) const {
  for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit)
    text.replace(edit->begin, edit->end - edit->begin, edit->bytes);
}

void SaveEdit::Add(Edit edit) {
  // Kept in the text's order; an insertion before a replacement that starts where it stands,
  // and insertions at one place in the order they came.
  const auto after =
      std::upper_bound(edits_.begin(), edits_.end(), edit, [](const Edit& a, const Edit& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
      });
  // The edits kept cover nothing of each other, so only the neighbours can meet a new one.
  const auto overlaps = [&](const Edit& other) {
    // Two insertions at one place, or one at a replacement's edge, cover nothing of each other.
    return edit.begin < other.end && other.begin < edit.end;
  };
  const Edit* met = nullptr;
  if (after != edits_.end() && overlaps(*after)) met = &*after;
  if (after != edits_.begin() && overlaps(*std::prev(after))) met = &*std::prev(after);
  if (met != nullptr)
    throw Failure(edit.where + " and " + met->where +
                  " lie in one another: change them one at a time");
  edits_.insert(after, std::move(edit));
}

}  // namespace quillmarch
