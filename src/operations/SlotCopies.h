#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "locate/StoreLocation.h"
#include "save/SaveDocument.h"
#include "save/SaveText.h"
#include "save/Slot.h"
#include "store/Store.h"

namespace quillmarch {

// The key of the Steam build's `general` map, in the store and as a cloud file's name.
inline constexpr const char* kGeneralKey = "general";

// A file of the cloud folder: its name is the store's key.
std::string CloudFile(const std::string& folder, std::string_view name);

// Opens a store, naming in plain words a path that is missing or a folder.
Store OpenStore(const std::string& path);
// Opens a store to read it: refuses, as a change does, a store beside an unfinished journal,
// which SQLite would otherwise roll back into the file, so that reading changes no byte.
Store OpenStoreToRead(const std::string& path);

// What a change does with a slot whose store and Steam Cloud copies disagree (the game would
// ask which to load, or loads the cloud's over another company): refuse, or write over both
// with the copy the game loads, as the player asked.
enum class CopiesThatDisagree { kRefuse, kWriteOver };

// The refusal of such a slot: a front end may offer to write over both.
class DisagreeingCopies : public Failure {
 public:
  using Failure::Failure;
};

// What a reader does with a save the game cannot load at all (FindSaveDamage): refuse it
// (DamagedSave), as every door does, or take it as it is (the load check, which names every
// fault); or, for a change that refused a damaged save already, take it without walking it
// again (a big save is checked once a change).
enum class DamagedSaves { kRefuse, kTake, kCheckedAlready };

// Which copy of a slot's save the game loads.
enum class SaveCopy { kNone, kStore, kCloud };

// Every copy of one slot that the game reads, and the one place that decides what they mean:
// - The store's `slot_n` and its plain header `n`: where several rows match a key (keys that
//   differ in letter case only), the last row added counts.
// - An empty value, a NULL, an empty cloud file, and a cloud file that is missing or cannot be
//   read all hold nothing; so does a header that is the text null (how the game empties one).
// - The game loads the cloud's `slot_n` where it holds a save, else the store's.
// - The load screen shows header n from the cloud's `general` where that one's version is
//   higher or the store's `general` lacks it, else from the store's `general`, else from the
//   plain key.
// - Where both `general` copies hold header n and their dates differ, the game asks the player
//   which copy to load: the copies disagree.
// Made from the headers, both `general` texts and the saves' sizes: never a whole save. The
// store must stay open while the object lives.
class SlotCopies {
 public:
  // `entry`: the slot's own save, or one of its level snapshots (`slot_nL1`, header `nL1`),
  // whose copies the same rules decide.
  SlotCopies(Store& store, const StoreLocation& location, SlotEntry entry);
  // The same where the cloud files lie elsewhere (a backup's copies): none for either where
  // there is no such file.
  struct CloudFiles {
    std::optional<std::string> save;
    std::optional<std::string> general;
  };
  SlotCopies(Store& store, std::string storePath, SlotEntry entry, CloudFiles cloud);

  Slot slot() const { return entry_.slot; }
  SlotEntry entry() const { return entry_; }

  SaveCopy Loaded() const;
  bool Empty() const { return Loaded() == SaveCopy::kNone; }
  // The file the loaded save comes from: the cloud's `slot_n` or the store.
  const std::string& LoadedFile() const;

  // Hands the loaded save to `work` as it lies: the store's where SQLite holds it (a big save
  // is not copied), the cloud's read whole. Throws NoSave for an empty slot, and, unless
  // `damaged` says to take it (the load check, which names every fault), DamagedSave for a
  // save the game cannot load at all (FindSaveDamage).
  void WithLoadedSave(const std::function<void(EncodedText)>& work,
                      DamagedSaves damaged = DamagedSaves::kRefuse) const;
  // The same as a document: the one pass of its check lists its top levels for the lookups
  // `work` makes.
  void WithLoadedDocument(const std::function<void(SaveDocument&)>& work,
                          DamagedSaves damaged = DamagedSaves::kRefuse) const;
  // The loaded save as UTF-8, converted from the store a piece at a time.
  std::string LoadedSaveUtf8(DamagedSaves damaged = DamagedSaves::kRefuse) const;

  // The header the load screen shows (UTF-8) and its file; none where no copy holds one.
  struct Header {
    std::string text;
    std::string file;
  };
  std::optional<Header> ShownHeader() const;
  // The header each copy has (UTF-8): the store's in its `general`, else its plain key; the
  // cloud's in the cloud's `general`. None where that copy holds none.
  std::optional<std::string> StoreHeader() const;
  std::optional<std::string> CloudHeader() const { return HeaderIn(cloudGeneral_); }

  // How the store's and the Steam Cloud's copies of the slot disagree: both `general` copies
  // hold header n with different dates (the game would ask which to load), or with the same
  // date and another company, cash or fans (the copies hold different saves, which no save of
  // the game leaves: a change cut short, or a store paired with another machine's cloud).
  enum class Disagreement { kNone, kDates, kContent };
  Disagreement HowCopiesDisagree() const;
  bool CopiesDisagree() const { return HowCopiesDisagree() != Disagreement::kNone; }
  // Throws DisagreeingCopies, unless `disagreeing` says to write over both.
  void CheckCopiesAgree(CopiesThatDisagree disagreeing = CopiesThatDisagree::kRefuse) const;
  // The header that the copy the game loads has in its own `general` (the cloud's where the
  // game loads the cloud's save); none where that `general` holds none. A change that writes
  // over disagreeing copies gives it to the other `general`, so that they agree after.
  std::optional<std::string> LoadedCopyHeader() const;

  // The entries as they lie, for a change to follow: the store's `general` and plain header
  // as stored, the cloud's `general` as its file holds it (UTF-8).
  const std::optional<std::string>& StoreGeneralBytes() const { return storeGeneralBytes_; }
  const std::optional<std::string>& StoreGeneral() const { return storeGeneral_; }
  const std::optional<std::string>& PlainHeaderBytes() const { return plainHeader_; }
  const std::optional<std::string>& CloudGeneral() const { return cloudGeneral_; }
  // The saves as they lie, whole: the store's as stored, the cloud's UTF-8; none where the copy
  // holds nothing.
  std::optional<std::string> StoreSaveBytes() const;
  // Whether the store's save is `bytes` as stored (nothing counts as ""), compared a piece at
  // a time, never read whole.
  bool StoreSaveHolds(std::string_view bytes) const;
  std::optional<std::string> CloudSave() const;
  // Whether the store has a row for the entry's save and for its plain header at all (one that
  // holds nothing among them): a restore that empties a slot again removes a row that was not
  // there, and leaves one that was empty.
  bool HasSaveRow() const { return storeSave_.has_value(); }
  bool HasHeaderRow() const { return headerRow_; }
  // The cloud files of the slot; none without a cloud folder.
  const std::optional<std::string>& CloudSavePath() const { return cloudSavePath_; }
  const std::optional<std::string>& CloudGeneralPath() const { return cloudGeneralPath_; }

 private:
  std::optional<std::string> HeaderIn(const std::optional<std::string>& general) const;
  std::string LoadedSaveUtf8AsItIs() const;
  void WithLoadedText(const std::function<void(EncodedText)>& read) const;

  Store& store_;
  std::string storePath_;
  SlotEntry entry_;
  std::optional<Store::Row> storeSave_;
  std::uint64_t cloudSaveSize_ = 0;
  std::optional<std::string> plainHeader_;
  bool headerRow_ = false;
  std::optional<std::string> storeGeneralBytes_;
  std::optional<std::string> storeGeneral_;
  std::optional<std::string> cloudGeneral_;
  std::optional<std::string> cloudSavePath_;
  std::optional<std::string> cloudGeneralPath_;
};

}  // namespace quillmarch
