#pragma once

#include <functional>
#include <optional>
#include <string>

#include "operations/GameFiles.h"
#include "operations/SlotCopies.h"
#include "save/SaveFields.h"
#include "save/Slot.h"

namespace quillmarch {

// The two `general` texts of a store and its cloud (the store's as stored, the cloud's UTF-8)
// as a change edits them, header by header; each is written once at the end, where it changed.
class GeneralEdits {
 public:
  explicit GeneralEdits(const SlotCopies& copies);

  // Sets the header of `entry` in both (none: null, as the game empties one, where the member
  // is there).
  void SetHeader(SlotEntry entry, const std::optional<std::string>& header);
  // Gives the header of `slot` in both the save's name, cash and fans.
  void ShowSave(Slot slot, const FieldValues& values,
                const std::optional<std::string>& nameJson = std::nullopt);
  // Adds the changed texts to `planned`: the store's row, then the cloud's file.
  void Plan(ChangeSet& planned);

 private:
  // One edit of both texts: the store's in the game's encoding (refused with `refusal` where
  // that cannot be kept whole), the cloud's as UTF-8.
  void Edit(const std::function<std::optional<std::string>(const std::string&)>& edit,
            const std::string& refusal);

  std::optional<std::string> store_;
  std::optional<std::string> cloud_;
  std::optional<std::string> cloudPath_;
  bool storeChanged_ = false;
  bool cloudChanged_ = false;
};

}  // namespace quillmarch
