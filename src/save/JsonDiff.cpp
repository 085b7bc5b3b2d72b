#include "save/JsonDiff.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/Text.h"

namespace quillmarch {
namespace {

// Beyond this many element pairs an array's middle is matched by index, not by the longest
// common run: the run's table grows with the product.
constexpr std::size_t kMatchedPairs = 4'000'000;

// Each name's last member, as JSON.parse keeps it.
std::unordered_map<std::string_view, const JsonMember*> LastOfEachName(
    const std::vector<JsonMember>& members) {
  std::unordered_map<std::string_view, const JsonMember*> last;
  last.reserve(members.size());
  for (const JsonMember& member : members) last[member.name] = &member;
  return last;
}

std::string_view ValueText(std::string_view object, const JsonMember& member) {
  const JsonSpan whole = member.Value();
  return object.substr(whole.begin, whole.end - whole.begin);
}

// The value JSON.parse makes of a JSON text, written one way: numbers as JavaScript writes
// them, texts decoded and escaped again, an object's members (the last of each name) in the
// order of their names, no white space. Two texts the game reads as the same value give the
// same form.
void AppendCanonical(std::string_view json, std::size_t depth, std::string& out) {
  if (depth > kDeepestJson) throw TooDeep("a value of the save");
  switch (KindOf(json)) {
    case JsonKind::kNumber:
      out += JsNumberText(JsonNumberValue(json));
      return;
    case JsonKind::kText:
      out += '"' + EscapeJsonString(DecodeJsonString(json.substr(1, json.size() - 2))) + '"';
      return;
    case JsonKind::kArray: {
      out += '[';
      bool first = true;
      for (const std::string_view element : ElementTexts(json)) {
        if (!first) out += ',';
        first = false;
        AppendCanonical(element, depth + 1, out);
      }
      out += ']';
      return;
    }
    case JsonKind::kObject: {
      const std::optional<std::vector<JsonMember>> members = ObjectMembers(json);
      if (!members) {
        out += json;
        return;
      }
      std::vector<std::pair<std::string_view, const JsonMember*>> sorted;
      for (const auto& named : LastOfEachName(*members)) sorted.emplace_back(named);
      std::sort(sorted.begin(), sorted.end());
      out += '{';
      for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) out += ',';
        out += '"' + EscapeJsonString(sorted[i].first) + "\":";
        AppendCanonical(ValueText(json, *sorted[i].second), depth + 1, out);
      }
      out += '}';
      return;
    }
    default:
      out += json;
  }
}

std::string Canonical(std::string_view json, std::size_t depth) {
  std::string out;
  AppendCanonical(json, depth, out);
  return out;
}

// A value as a change shows it: as the save writes it, without white space between tokens.
std::string Shown(std::string_view json) {
  const JsonKind kind = KindOf(json);
  return kind == JsonKind::kObject || kind == JsonKind::kArray ? CompactJson(json)
                                                               : std::string(json);
}

class Differ {
 public:
  std::vector<ValueChange> Run(std::string_view before, std::string_view after) {
    Compare(TrimJsonSpace(before), TrimJsonSpace(after), 0);
    return std::move(changes_);
  }

 private:
  std::string Here() const {
    return path_.empty() ? std::string("(the save)") : PathText(path_, indexes_);
  }

  void Change(std::string_view before, std::string_view after) {
    changes_.push_back({Here(), Shown(before), Shown(after)});
  }

  // Whether two values that are no objects or arrays read as the same value.
  static bool SameScalar(std::string_view before, std::string_view after, JsonKind kind) {
    if (kind == JsonKind::kNumber) return JsonNumberValue(before) == JsonNumberValue(after);
    if (kind == JsonKind::kText)
      return DecodeJsonString(before.substr(1, before.size() - 2)) ==
             DecodeJsonString(after.substr(1, after.size() - 2));
    return before == after;
  }

  void Compare(std::string_view before, std::string_view after, std::size_t depth) {
    if (before == after) return;
    if (depth > kDeepestJson) throw TooDeep(Here());
    const JsonKind kind = KindOf(before);
    const bool sameKind = kind == KindOf(after);
    if (sameKind && kind == JsonKind::kObject) {
      CompareObjects(before, after, depth);
    } else if (sameKind && kind == JsonKind::kArray) {
      CompareArrays(ElementTexts(before), ElementTexts(after), depth);
    } else if (!sameKind || !SameScalar(before, after, kind)) {
      Change(before, after);
    }
  }

  void Step(std::string name, bool index) {
    path_.push_back({std::move(name), index});
    indexes_.push_back(index);
  }
  void Back() {
    path_.pop_back();
    indexes_.pop_back();
  }

  // Member by member, each name looked up once in a table: the cost grows with the members,
  // not with their square.
  void CompareObjects(std::string_view before, std::string_view after, std::size_t depth) {
    const std::optional<std::vector<JsonMember>> old = ObjectMembers(before);
    const std::optional<std::vector<JsonMember>> now = ObjectMembers(after);
    if (!old || !now) {
      Change(before, after);
      return;
    }
    const auto oldLast = LastOfEachName(*old);
    const auto nowLast = LastOfEachName(*now);
    // The names in the order they first stand: the before's, then those the after adds.
    std::vector<std::string_view> names;
    std::unordered_map<std::string_view, bool> listed;
    for (const auto* members : {&*old, &*now}) {
      for (const JsonMember& member : *members) {
        if (listed.emplace(member.name, true).second) names.push_back(member.name);
      }
    }
    for (const std::string_view name : names) {
      const auto was = oldLast.find(name);
      const auto is = nowLast.find(name);
      Step(std::string(name), false);
      if (was != oldLast.end() && is != nowLast.end()) {
        Compare(ValueText(before, *was->second), ValueText(after, *is->second), depth + 1);
      } else if (was != oldLast.end()) {
        Change(ValueText(before, *was->second), "");
      } else {
        Change("", ValueText(after, *is->second));
      }
      Back();
    }
  }

  void CompareArrays(const std::vector<std::string_view>& old,
                     const std::vector<std::string_view>& now, std::size_t depth) {
    // Elements are equal where the game reads the same value, spacing and number forms apart.
    std::vector<std::string> oldForms;
    std::vector<std::string> nowForms;
    oldForms.reserve(old.size());
    nowForms.reserve(now.size());
    for (const std::string_view element : old) oldForms.push_back(Canonical(element, depth + 1));
    for (const std::string_view element : now) nowForms.push_back(Canonical(element, depth + 1));
    // The same elements at either end are left out; what lies between is matched.
    std::size_t head = 0;
    while (head < old.size() && head < now.size() && oldForms[head] == nowForms[head]) ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           oldForms[old.size() - 1 - tail] == nowForms[now.size() - 1 - tail])
      ++tail;
    const std::size_t oldCount = old.size() - head - tail;
    const std::size_t nowCount = now.size() - head - tail;
    if (oldCount == 0 || nowCount == 0 || oldCount * nowCount > kMatchedPairs) {
      Gap(old, now, head, head, oldCount, nowCount, depth);
      return;
    }
    MatchRuns(old, now, oldForms, nowForms, head, oldCount, nowCount, depth);
  }

  // Elements between two that match: as many as both sides hold there are compared pair by
  // pair (an element changed in place), the rest of the longer side removed or added, each
  // once and in order, named by its index on its own side.
  void Gap(const std::vector<std::string_view>& old, const std::vector<std::string_view>& now,
           std::size_t oldAt, std::size_t nowAt, std::size_t oldCount, std::size_t nowCount,
           std::size_t depth) {
    const std::size_t paired = std::min(oldCount, nowCount);
    for (std::size_t k = 0; k < paired; ++k) {
      Step(std::to_string(nowAt + k), true);
      Compare(old[oldAt + k], now[nowAt + k], depth + 1);
      Back();
    }
    for (std::size_t k = paired; k < oldCount; ++k) {
      Step(std::to_string(oldAt + k), true);
      Change(old[oldAt + k], "");
      Back();
    }
    for (std::size_t k = paired; k < nowCount; ++k) {
      Step(std::to_string(nowAt + k), true);
      Change("", now[nowAt + k]);
      Back();
    }
  }

  // The longest common run of equal elements, and the gaps between its elements.
  void MatchRuns(const std::vector<std::string_view>& old, const std::vector<std::string_view>& now,
                 const std::vector<std::string>& oldForms, const std::vector<std::string>& nowForms,
                 std::size_t head, std::size_t oldCount, std::size_t nowCount, std::size_t depth) {
    std::vector<std::size_t> table((oldCount + 1) * (nowCount + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
      return table[i * (nowCount + 1) + j];
    };
    for (std::size_t i = oldCount; i-- > 0;) {
      for (std::size_t j = nowCount; j-- > 0;) {
        at(i, j) = oldForms[head + i] == nowForms[head + j] ? at(i + 1, j + 1) + 1
                                                            : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t gapOld = 0;  // where the gap now open starts on each side
    std::size_t gapNow = 0;
    while (i < oldCount || j < nowCount) {
      if (i < oldCount && j < nowCount && oldForms[head + i] == nowForms[head + j]) {
        Gap(old, now, head + gapOld, head + gapNow, i - gapOld, j - gapNow, depth);
        gapOld = ++i;
        gapNow = ++j;
      } else if (j < nowCount && (i == oldCount || at(i, j + 1) >= at(i + 1, j))) {
        ++j;
      } else {
        ++i;
      }
    }
    Gap(old, now, head + gapOld, head + gapNow, i - gapOld, j - gapNow, depth);
  }

  JsonPath path_;
  std::vector<bool> indexes_;
  std::vector<ValueChange> changes_;
};

}  // namespace

std::vector<ValueChange> DiffJson(std::string_view before, std::string_view after) {
  return Differ().Run(before, after);
}

}  // namespace quillmarch
