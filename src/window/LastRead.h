#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "locate/StoreLocation.h"
#include "save/SaveFields.h"
#include "save/Slot.h"

namespace quillmarch::window {

// The window's three ways to choose a store.
enum class SourceChoice { kOffline, kOnline, kMyPath };

// How the window names a source in its messages, as its buttons do.
std::string_view SourceName(SourceChoice source);

// What a command of the window works on: the source chosen, the store it gives, the slot.
struct CommandTarget {
  SourceChoice source = SourceChoice::kOffline;
  StoreLocation location;
  Slot slot = Slot::k1;

  friend bool operator==(const CommandTarget&, const CommandTarget&) = default;
};

// The window writes what it read, where it read it. It keeps, for the last Read that worked
// (or the last Write, after which the boxes count as read), the target and the text each box
// showed. A Write sends only the boxes the player changed since, and only to that target: the
// start values, or values read from another slot or store, never reach a save.
class LastRead {
 public:
  // The boxes show the values of `target`'s save.
  void Remember(const CommandTarget& target, const PerField<std::string>& boxes);
  void Forget() { target_.reset(); }
  // Where the boxes were read from; none before a Read, or after one that failed.
  const std::optional<CommandTarget>& Target() const { return target_; }

  // The edits a Write to `target` sends: each box whose text differs from what it showed.
  // Throws Failure, telling the player to press Read, unless the boxes were read from `target`.
  FieldEdits EditsFor(const CommandTarget& target, const PerField<std::string>& boxes) const;

 private:
  std::optional<CommandTarget> target_;
  PerField<std::string> shown_;
};

}  // namespace quillmarch::window
