/*
 * Turns the load check's findings into one edit of the save. Text that fails the grammar returns
 * early with its fault and no result. Otherwise each finding is either made into a change or just
 * listed, and element removals wait until the loop is over.
 */
#include "save/Mend.h"

#include <map>

#include "save/JsonPath.h"
#include "save/LoadCheck.h"
#include "save/SaveDocument.h"
#include "save/SaveEdit.h"

namespace quillmarch {
namespace {

// A finding's path split into the container above it and its own last step.
std::pair<JsonPath, JsonPathStep> Parent(const std::string& path) {
  JsonPath steps = ParseJsonPath(path);
  // The path needs at least one step, since back() and pop_back() on an empty path are undefined.
  JsonPathStep last = steps.back();
  steps.pop_back();
  return {std::move(steps), std::move(last)};
}

}  // namespace

SaveMends MendSave(std::string_view save, const std::optional<std::vector<bool>>& taken) {
  SaveMends mends;
  SaveDocument document({save, TextEncoding::kUtf8});
  if (document.Fault()) {
    // A text JSON.parse refuses has no one sound answer: only another copy serves it.
    mends.leftAlone.push_back(FindingText(CheckSave(document).front()) +
                              " (no JSON text is ever guessed at: take another copy)");
    return mends;
  }
  SaveEdit edit(document.Lookup());
  // Gathers indexes per array, so that topics[3] and topics[7] of one company become a single
  // removal of 3 and 7.
  std::map<std::string, std::pair<JsonPath, std::vector<std::size_t>>> removals;
  std::size_t mendIndex = 0;
  for (const LoadFinding& finding : CheckSave(document)) {
    const bool make = finding.mend == LoadFinding::Mend::kNone || !taken ||
                      (mendIndex < taken->size() && (*taken)[mendIndex]);
    // Counts only findings that have a mend, so taken {true, false} answers the first two of
    // these, whatever lies between; a mend past its end is not made.
    if (finding.mend != LoadFinding::Mend::kNone) ++mendIndex;
    switch (make ? finding.mend : LoadFinding::Mend::kNone) {
      case LoadFinding::Mend::kRemoveElement: {
        auto [array, index] = Parent(finding.path);
        auto& removal = removals[PathText(array, std::vector<bool>(array.size(), false))];
        removal.first = array;
        removal.second.push_back(std::stoul(index.name));
        mends.done.push_back(finding.path + ": removed (" + finding.message + ")");
        break;
      }
      case LoadFinding::Mend::kEmptyArray: {
        const auto [object, member] = Parent(finding.path);
        edit.SetMember(object, member.name, "[]");
        mends.done.push_back(finding.path + ": made an empty list (" + finding.message + ")");
        break;
      }
      // A mend not taken lands here too, and finding.mend still tells it from a finding without
      // one.
      case LoadFinding::Mend::kNone:
        if (finding.mend != LoadFinding::Mend::kNone)
          mends.done.push_back(finding.path + ": left as it is (" + finding.message + ")");
        else if (finding.severity != LoadFinding::Severity::kWarning)
          mends.leftAlone.push_back(FindingText(finding));
        break;
    }
  }
  for (auto& [name, removal] : removals) edit.RemoveElements(removal.first, removal.second);
  mends.result = edit.Result();
  return mends;
}

}  // namespace quillmarch
