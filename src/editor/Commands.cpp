#include "editor/Commands.h"

#include <exception>
#include <optional>

#include "common/Failure.h"
#include "editor/SaveText.h"
#include "encoding/ConvertText.h"
#include "store/Store.h"

namespace quillmarch {
namespace {

// One stored value of a slot as a text to work on. The game writes UTF-16LE, whose second
// byte is 0 for any text that starts with ASCII; it is worked on where it lies. Anything else
// is 8-bit Windows-1251 text, converted whole.
class StoredSave {
 public:
  explicit StoredSave(std::string_view bytes) : stored_(bytes) {
    if (bytes.size() == 1 || bytes[1] == '\0') {
      if (bytes.size() % 2 != 0) throw Failure("incomplete character or shift sequence");
    } else {
      converted_ = ConvertText(bytes, "Windows-1251", "UTF-8");
    }
  }

  bool IsEightBit() const { return converted_.has_value(); }
  EncodedText Text() const {
    if (converted_) return {*converted_, TextEncoding::kUtf8};
    return {stored_, TextEncoding::kUtf16Le};
  }

 private:
  std::string_view stored_;
  std::optional<std::string> converted_;
};

Failure NoSave(Slot slot) {
  return Failure("Slot " + std::string(SlotName(slot)) + " holds no save.");
}

// What a Write makes of one stored value.
struct WriteOutcome {
  std::optional<std::string> newValue;  // none: nothing to store
  std::vector<FieldChange> changes;
  std::exception_ptr failure;
};

WriteOutcome EditStoredValue(std::string_view bytes, Slot slot, const FieldEdits& edits) {
  const StoredSave save(bytes);  // a value that cannot be decoded fails the command at once
  WriteOutcome outcome;
  try {
    if (!HoldsCash(save.Text())) {
      throw Failure("Slot " + std::string(SlotName(slot)) +
                    " holds no save that this editor knows: it has no cash.");
    }
    EditedText edited = EditFields(save.Text(), edits);
    outcome.changes = std::move(edited.changes);
    if (save.IsEightBit()) {
      // Stored back as the game stores it.
      outcome.newValue =
          ConvertText(edited.bytes ? *edited.bytes : save.Text().bytes, "UTF-8", "UTF-16LE");
    } else {
      outcome.newValue = std::move(edited.bytes);
    }
  } catch (const Failure&) {
    // Only the last row counts; a refused edit of an earlier one does not.
    outcome.failure = std::current_exception();
  }
  return outcome;
}

}  // namespace

FieldValues ReadSlot(const StoreLocation& location, Slot slot) {
  Store store(location.storePath);
  // Every row that matches the slot key is read; the last one gives the values.
  std::optional<FieldValues> values;
  store.ForEachValue(SlotKey(slot), [&](std::string_view bytes) {
    values.reset();
    if (!bytes.empty()) values = ScanFields(StoredSave(bytes).Text());
  });
  if (!values) throw NoSave(slot);
  return *values;
}

std::vector<FieldChange> WriteSlot(const StoreLocation& location, Slot slot,
                                   const FieldEdits& edits) {
  Store store(location.storePath);
  // Taken before the read, so the text changed is the text read.
  StoreTransaction transaction(store, StoreTransaction::Kind::kImmediate);
  const std::string key = SlotKey(slot);
  std::optional<WriteOutcome> last;
  store.ForEachValue(key, [&](std::string_view bytes) {
    last.reset();
    if (!bytes.empty()) last = EditStoredValue(bytes, slot, edits);
  });
  if (!last) throw NoSave(slot);
  if (last->failure) std::rethrow_exception(last->failure);
  if (last->newValue) store.UpdateValue(key, *last->newValue);
  transaction.Commit();
  return std::move(last->changes);
}

void CheckStoreOpens(const StoreLocation& location) { Store store(location.storePath); }

}  // namespace quillmarch
