/*
 * Compares a Write's target and box texts with those last remembered: another source, store or
 * slot ends in a Failure, and otherwise the boxes whose text differs become the edits.
 */
#include "window/LastRead.h"

#include "common/Failure.h"

namespace quillmarch::window {

namespace {

std::string SlotText(Slot slot) { return "slot " + std::string(SlotName(slot)); }

std::string StoreText(const CommandTarget& target) {
  std::string text = "\"" + target.location.storePath + "\"";
  if (target.location.cloudFolder) text += " and \"" + *target.location.cloudFolder + "\"";
  return text + " (" + std::string(SourceName(target.source)) + ")";
}

}  // namespace

std::string_view SourceName(SourceChoice source) {
  switch (source) {
    case SourceChoice::kOffline:
      return "Offline";
    case SourceChoice::kOnline:
      return "Online Varnbrook";
    case SourceChoice::kMyPath:
      return "My Path";
  }
  return "";
}

void LastRead::Remember(const CommandTarget& target, const PerField<std::string>& boxes) {
  target_ = target;
  shown_ = boxes;
}

FieldEdits LastRead::EditsFor(const CommandTarget& target,
                              const PerField<std::string>& boxes) const {
  const std::string readFirst = "Press Read first: the boxes hold ";
  if (!target_) throw Failure(readFirst + "no values read from " + SlotText(target.slot) + ".");
  // The source counts as well as the location, so a store read by Offline and then named in My
  // Path needs a new Read.
  if (target_->source != target.source || target_->location != target.location)
    throw Failure(readFirst + "values read from " + StoreText(*target_) + ", not from " +
                  StoreText(target) + ".");
  if (target_->slot != target.slot)
    throw Failure(readFirst + "values read from " + SlotText(target_->slot) + ", not from " +
                  SlotText(target.slot) + ".");
  FieldEdits edits;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Texts are compared, not numbers: 5 retyped as 05 is an edit, while a box changed and then
    // changed back is none.
    if (boxes[i] != shown_[i]) edits[i] = boxes[i];
  }
  return edits;
}

}  // namespace quillmarch::window
