#include "save/JsonDiff.h"

#include <algorithm>
#include <string>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/Text.h"

namespace quillmarch {
namespace {

// Beyond this many element pairs an array's middle is matched by index, not by the longest
// common run: the run's table grows with the product.
constexpr std::size_t kMatchedPairs = 4'000'000;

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
    changes_.push_back({Here(), std::string(before), std::string(after)});
  }

  void Compare(std::string_view before, std::string_view after, std::size_t depth) {
    if (before == after) return;
    if (depth > kDeepestJson) throw TooDeep(Here());
    const JsonKind kind = KindOf(before);
    if (kind != KindOf(after) || (kind != JsonKind::kObject && kind != JsonKind::kArray)) {
      Change(before, after);
      return;
    }
    if (kind == JsonKind::kObject) {
      CompareObjects(before, after, depth);
    } else {
      CompareArrays(ElementTexts(before), ElementTexts(after), depth);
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

  void CompareObjects(std::string_view before, std::string_view after, std::size_t depth) {
    const std::optional<std::vector<JsonMember>> old = ObjectMembers(before);
    const std::optional<std::vector<JsonMember>> now = ObjectMembers(after);
    if (!old || !now) {
      Change(before, after);
      return;
    }
    std::vector<std::string> names;
    for (const auto* members : {&*old, &*now}) {
      for (const JsonMember& member : *members) {
        if (std::find(names.begin(), names.end(), member.name) == names.end())
          names.push_back(member.name);
      }
    }
    for (const std::string& name : names) {
      // From the lists made once: looking each name up anew would list the members again.
      const std::optional<std::string_view> was = MemberValue(before, *old, name);
      const std::optional<std::string_view> is = MemberValue(after, *now, name);
      Step(name, false);
      if (was && is) {
        Compare(*was, *is, depth + 1);
      } else {
        Change(was.value_or(""), is.value_or(""));
      }
      Back();
    }
  }

  void CompareArrays(const std::vector<std::string_view>& old,
                     const std::vector<std::string_view>& now, std::size_t depth) {
    // The same elements at either end are left out; what lies between is matched.
    std::size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
      ++tail;
    const std::size_t oldCount = old.size() - head - tail;
    const std::size_t nowCount = now.size() - head - tail;
    if (oldCount == nowCount || oldCount * nowCount > kMatchedPairs) {
      for (std::size_t i = 0; i < std::max(oldCount, nowCount); ++i) {
        Step(std::to_string(head + i), true);
        if (i < oldCount && i < nowCount) {
          Compare(old[head + i], now[head + i], depth + 1);
        } else {
          Change(i < oldCount ? old[head + i] : "", i < nowCount ? now[head + i] : "");
        }
        Back();
      }
      return;
    }
    MatchRuns(old, now, head, oldCount, nowCount);
  }

  // The longest common run of equal elements; the rest of each side removed or added, each
  // named by its index on its own side.
  void MatchRuns(const std::vector<std::string_view>& old, const std::vector<std::string_view>& now,
                 std::size_t head, std::size_t oldCount, std::size_t nowCount) {
    std::vector<std::size_t> table((oldCount + 1) * (nowCount + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& {
      return table[i * (nowCount + 1) + j];
    };
    for (std::size_t i = oldCount; i-- > 0;) {
      for (std::size_t j = nowCount; j-- > 0;) {
        at(i, j) = old[head + i] == now[head + j] ? at(i + 1, j + 1) + 1
                                                  : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < oldCount || j < nowCount) {
      if (i < oldCount && j < nowCount && old[head + i] == now[head + j]) {
        ++i;
        ++j;
      } else if (j < nowCount && (i == oldCount || at(i, j + 1) >= at(i + 1, j))) {
        Step(std::to_string(head + j), true);
        Change("", now[head + j]);
        Back();
        ++j;
      } else {
        Step(std::to_string(head + i), true);
        Change(old[head + i], "");
        Back();
        ++i;
      }
    }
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
