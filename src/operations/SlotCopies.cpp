/*
 * Reads one entry of a slot from each place that may hold it: the store's save row, its plain
 * header row and its `general` text, and the cloud's save and `general` files. The constructor
 * locates the rows, reads the headers and measures the cloud's save, but a save's own text is read
 * only when a method asks for it. Loaded() then chooses the copy by size, and the methods that
 * hand out the loaded save, its file or its header follow that choice. Headers are picked out of a
 * `general` text by HeaderIn and compared to find which one is shown and whether the copies
 * disagree.
 */
#include "operations/SlotCopies.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "encoding/ConvertText.h"
#include "encoding/Utf8.h"
#include "operations/Checks.h"
#include "save/SlotHeader.h"
#include "save/StoredValue.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

// The size of the pieces a big stored save is converted in.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Each value found replaces the one before, so the last one stands. An empty last value gives
// none, even after a filled one: "a" and then "" is none.
std::optional<std::string> LastValue(Store& store, std::string_view key) {
  std::optional<std::string> value;
  store.ForEachValue(key, [&](std::string_view bytes) { value = std::string(bytes); });
  if (value && value->empty()) value.reset();
  return value;
}

// UTF-16LE pieces to UTF-8, holding back a piece's last unit where it starts a surrogate pair
// that the next piece ends.
class Utf16Pieces {
 public:
  // Room for `utf8Bytes` of UTF-8, made once, so that the text never grows by copying itself.
  explicit Utf16Pieces(std::size_t utf8Bytes) { utf8_.reserve(utf8Bytes); }

  // The most UTF-8 bytes a piece of UTF-16LE gives: 1 to 3 bytes a unit, 4 a surrogate pair.
  static std::size_t MostUtf8Bytes(std::string_view piece) {
    std::size_t bytes = 0;
    std::size_t i = 0;
    // The quick path takes four units at once. Loaded little-endian, the mask keeps the bits that
    // are 0 in units below 0x80, so a zero result means four ASCII characters, 4 bytes. The first
    // group with anything else ends this loop, and the one below counts the rest unit by unit.
    for (; i + 8 <= piece.size(); i += 8) {
      std::uint64_t four = 0;
      std::memcpy(&four, piece.data() + i, 8);
      if ((four & 0xFF80FF80FF80FF80ULL) != 0) break;
      bytes += 4;
    }
    for (; i + 1 < piece.size(); i += 2) {
      const auto unit = static_cast<std::uint32_t>(static_cast<unsigned char>(piece[i]) |
                                                   (static_cast<unsigned char>(piece[i + 1]) << 8));
      // Each half of a surrogate pair counts 2, so a pair adds up to 4 even when its halves lie in
      // different pieces. U+00E9 counts 2 and U+20AC counts 3.
      if (unit < 0x80)
        bytes += 1;
      else if (unit < 0x800 || IsHighSurrogate(unit) || IsLowSurrogate(unit))
        bytes += 2;
      else
        bytes += 3;
    }
    return bytes;
  }

  // Converts the piece where SQLite holds it; only the few bytes that finish a unit or a pair
  // begun in the piece before are gathered.
  void Add(std::string_view piece) {
    // Bytes move over one at a time until what is carried can be converted whole. With 3D D8
    // carried (a high surrogate) and a piece that begins 00 DE, three bytes are not enough, and
    // the fourth completes the pair. If the piece runs out first, the bytes wait for the next one.
    while (!carried_.empty() && !piece.empty()) {
      carried_ += piece.front();
      piece.remove_prefix(1);
      if (WholeUnits(carried_) == carried_.size()) {
        AppendUtf8OfUtf16Le(carried_, utf8_);
        carried_.clear();
      }
    }
    // By now either nothing is carried or the piece is used up, so the order of the text is kept.
    // The piece leaves at most 3 bytes over: a high surrogate and an odd byte.
    const std::size_t whole = WholeUnits(piece);
    AppendUtf8OfUtf16Le(piece.substr(0, whole), utf8_);
    carried_.append(piece.substr(whole));
  }
  // Call it once, after the last Add: it moves the text out. Bytes still waiting have nothing to
  // complete them and are converted as they stand, not dropped.
  std::string Finish() {
    if (!carried_.empty()) AppendUtf8OfUtf16Le(carried_, utf8_);
    return std::move(utf8_);
  }

 private:
  // The bytes of `text` that can be converted now: whole units, without a last high surrogate
  // whose low half may follow.
  static std::size_t WholeUnits(std::string_view text) {
    // Of 5 bytes, 4 are whole units; if the second of those units is a high surrogate, only 2 can
    // be converted now.
    std::size_t whole = text.size() - text.size() % 2;
    if (whole >= 2) {
      const auto last =
          static_cast<std::uint32_t>(static_cast<unsigned char>(text[whole - 2]) |
                                     (static_cast<unsigned char>(text[whole - 1]) << 8));
      if (IsHighSurrogate(last)) whole -= 2;
    }
    return whole;
  }

  std::string carried_;
  std::string utf8_;
};

}  // namespace

std::string CloudFile(const std::string& folder, std::string_view name) {
  return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(std::string(name)));
}

// A missing file and a folder get their own messages. Any other status, also one that could not be
// read, is left to opening the store itself.
Store OpenStore(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), error);
  if (status.type() == std::filesystem::file_type::not_found)
    throw StoreFailure("The store file \"" + path + "\" does not exist");
  if (status.type() == std::filesystem::file_type::directory)
    throw StoreFailure("\"" + path + "\" is a folder, not a store file");
  return Store(path);
}

Store OpenStoreToRead(const std::string& path) {
  CheckNoUnfinishedChange(path);
  return OpenStore(path);
}

// Without a cloud folder both cloud paths stay empty, so no cloud file is read for the entry.
SlotCopies::SlotCopies(Store& store, const StoreLocation& location, SlotEntry entry)
    : SlotCopies(store, location.storePath, entry,
                 location.cloudFolder
                     ? CloudFiles{CloudFile(*location.cloudFolder, EntryKey(entry)),
                                  CloudFile(*location.cloudFolder, kGeneralKey)}
                     : CloudFiles{}) {}

SlotCopies::SlotCopies(Store& store, std::string storePath, SlotEntry entry, CloudFiles cloud)
    : store_(store),
      storePath_(std::move(storePath)),
      entry_(entry),
      cloudSavePath_(std::move(cloud.save)),
      cloudGeneralPath_(std::move(cloud.general)) {
  storeSave_ = store.LastRow(EntryKey(entry));
  plainHeader_ = LastValue(store, EntryName(entry));
  // Kept apart from the header's value: a row that holds "" or null exists but gives no header. A
  // restore needs the difference to choose between emptying the row and removing it.
  headerRow_ = store.LastRow(EntryName(entry)).has_value();
  // The game empties a slot's header by writing null.
  if (plainHeader_ && StoredValue(*plainHeader_).ToUtf8() == "null") plainHeader_.reset();
  storeGeneralBytes_ = LastValue(store, kGeneralKey);
  storeGeneral_ = GeneralText(storeGeneralBytes_);
  // A cloud save whose size cannot be had counts as 0 bytes, as an empty one does, so the store's
  // copy is taken instead. A size above 0 also means that there is a path, which later methods
  // rely on when they dereference it.
  if (cloudSavePath_) cloudSaveSize_ = ReadableFileSize(*cloudSavePath_).value_or(0);
  if (cloudGeneralPath_) cloudGeneral_ = ReadWholeFile(*cloudGeneralPath_);
  if (cloudGeneral_ && cloudGeneral_->empty()) cloudGeneral_.reset();
}

std::optional<std::string> SlotCopies::StoreSaveBytes() const {
  if (!storeSave_ || storeSave_->size == 0) return std::nullopt;
  std::string bytes;
  store_.WithValue(*storeSave_, [&](std::string_view value) { bytes = value; });
  return bytes;
}

// Compares without copying the save. No row, or an empty one, matches only empty `bytes`. The
// sizes are compared first, which keeps `at` within `bytes` while the pieces are walked.
bool SlotCopies::StoreSaveHolds(std::string_view bytes) const {
  if (!storeSave_ || storeSave_->size == 0) return bytes.empty();
  if (storeSave_->size != bytes.size()) return false;
  bool same = true;
  std::size_t at = 0;
  store_.ForEachPiece(*storeSave_, kPieceBytes, [&](std::string_view piece) {
    same = same && bytes.substr(at, piece.size()) == piece;
    at += piece.size();
  });
  return same;
}

std::optional<std::string> SlotCopies::CloudSave() const {
  if (cloudSaveSize_ == 0) return std::nullopt;
  return ReadWholeFile(*cloudSavePath_);
}

// Only size decides, not dates or versions: any cloud save with bytes in it goes before the
// store's. A cloud file of 0 bytes beside a store save of 300 gives the store's.
SaveCopy SlotCopies::Loaded() const {
  if (cloudSaveSize_ > 0) return SaveCopy::kCloud;
  if (storeSave_ && storeSave_->size > 0) return SaveCopy::kStore;
  return SaveCopy::kNone;
}

// Where no copy holds a save, this names the store's file.
const std::string& SlotCopies::LoadedFile() const {
  return Loaded() == SaveCopy::kCloud ? *cloudSavePath_ : storePath_;
}

// A save checked already skips the SaveDocument and goes straight to `work`; the other two choices
// pass through it, and kRefuse throws there before `work` runs.
void SlotCopies::WithLoadedSave(const std::function<void(EncodedText)>& work,
                                DamagedSaves damaged) const {
  if (damaged == DamagedSaves::kCheckedAlready) return WithLoadedText(work);
  WithLoadedDocument([&](SaveDocument& save) { work(save.Text()); }, damaged);
}

void SlotCopies::WithLoadedDocument(const std::function<void(SaveDocument&)>& work,
                                    DamagedSaves damaged) const {
  WithLoadedText([&](EncodedText text) {
    SaveDocument save(text);
    if (damaged == DamagedSaves::kRefuse && save.Damage())
      throw DamagedSave(entry_.slot, *save.Damage());
    work(save);
  });
}

// The cloud's text is a local here and the store's bytes are lent by WithValue, so `read` has to
// finish with them before it returns.
void SlotCopies::WithLoadedText(const std::function<void(EncodedText)>& read) const {
  switch (Loaded()) {
    case SaveCopy::kNone:
      throw NoSave(entry_.slot);
    case SaveCopy::kCloud: {
      const std::optional<std::string> text = ReadWholeFile(*cloudSavePath_);
      // The file had bytes when the constructor measured it. Turning to the store's save now would
      // hand out another copy than the one Loaded() names.
      if (!text) throw Failure("Cannot read \"" + *cloudSavePath_ + "\"");
      read({*text, TextEncoding::kUtf8});
      return;
    }
    case SaveCopy::kStore:
      break;
  }
  store_.WithValue(*storeSave_, [&](std::string_view bytes) { read(StoredValue(bytes).Text()); });
}

std::string SlotCopies::LoadedSaveUtf8(DamagedSaves damaged) const {
  std::string text = LoadedSaveUtf8AsItIs();
  if (damaged == DamagedSaves::kRefuse) {  // kTake and kCheckedAlready take it as it is
    if (const std::optional<SaveDamage> damage = FindSaveDamage({text, TextEncoding::kUtf8}))
      throw DamagedSave(entry_.slot, *damage);
  }
  return text;
}

std::string SlotCopies::LoadedSaveUtf8AsItIs() const {
  if (Loaded() == SaveCopy::kNone) throw NoSave(entry_.slot);
  if (Loaded() == SaveCopy::kCloud) {
    // The cloud's file is read whole: its bytes are the text.
    std::optional<std::string> file = ReadWholeFile(*cloudSavePath_);
    if (!file) throw Failure("Cannot read \"" + *cloudSavePath_ + "\"");
    return std::move(*file);
  }
  // UTF-16LE text is converted a piece at a time into a text made at its final size, so that
  // the save is never held twice and the text never copies itself as it grows: one pass counts
  // its size, a second converts. 8-bit text (its second byte is not 0) is gathered and
  // converted whole.
  std::optional<bool> eightBit;
  std::size_t utf8Bytes = 0;
  store_.ForEachPiece(*storeSave_, kPieceBytes, [&](std::string_view piece) {
    // The first piece decides for the whole save: text that begins {" is 7B 22 in 8 bits, but 7B
    // 00 in UTF-16LE.
    if (!eightBit) eightBit = piece.size() >= 2 && piece[1] != '\0';
    if (!*eightBit) utf8Bytes += Utf16Pieces::MostUtf8Bytes(piece);
  });
  if (eightBit.value_or(false)) {
    std::string whole;
    store_.ForEachPiece(*storeSave_, kPieceBytes, [&](std::string_view piece) { whole += piece; });
    return StoredValue(whole).ToUtf8();
  }
  Utf16Pieces pieces(utf8Bytes);
  store_.ForEachPiece(*storeSave_, kPieceBytes, [&](std::string_view piece) { pieces.Add(piece); });
  return pieces.Finish();
}

std::optional<std::string> SlotCopies::HeaderIn(const std::optional<std::string>& general) const {
  return general ? GeneralHeader(*general, entry_) : std::nullopt;
}

// The higher version of `general` wins, a missing text counting as 0, and a tie goes to the store:
// with both at 5 the store's header is shown, with the cloud at 6 the cloud's. The plain key
// serves only where neither text has the header. Loaded() goes by size instead, so the header
// shown and the save loaded can come from different copies.
std::optional<SlotCopies::Header> SlotCopies::ShownHeader() const {
  const std::optional<std::string> inCloud = HeaderIn(cloudGeneral_);
  const std::optional<std::string> inStore = HeaderIn(storeGeneral_);
  const double storeVersion = storeGeneral_ ? GeneralVersion(*storeGeneral_) : 0;
  const double cloudVersion = cloudGeneral_ ? GeneralVersion(*cloudGeneral_) : 0;
  if (inCloud && (cloudVersion > storeVersion || !inStore))
    return Header{*inCloud, *cloudGeneralPath_};
  if (inStore) return Header{*inStore, storePath_};
  if (plainHeader_) return Header{StoredValue(*plainHeader_).ToUtf8(), storePath_};
  return std::nullopt;
}

std::optional<std::string> SlotCopies::StoreHeader() const {
  if (std::optional<std::string> inStore = HeaderIn(storeGeneral_)) return inStore;
  if (plainHeader_ && !plainHeader_->empty()) return StoredValue(*plainHeader_).ToUtf8();
  return std::nullopt;
}

// Only the headers in the two `general` texts are compared, and a missing one is no disagreement.
// Dates go first, so kContent means equal dates: the same date with cash 100 and 250 is kContent.
SlotCopies::Disagreement SlotCopies::HowCopiesDisagree() const {
  const std::optional<std::string> local = HeaderIn(storeGeneral_);
  const std::optional<std::string> cloud = HeaderIn(cloudGeneral_);
  if (!local || !cloud) return Disagreement::kNone;
  if (HeaderDate(*local) != HeaderDate(*cloud)) return Disagreement::kDates;
  const HeaderFacts a = ReadHeaderFacts(*local);
  const HeaderFacts b = ReadHeaderFacts(*cloud);
  if (a.name != b.name || a.cash != b.cash || a.fans != b.fans) return Disagreement::kContent;
  return Disagreement::kNone;
}

// The header from the same side as the loaded save, which need not be the one ShownHeader gives.
std::optional<std::string> SlotCopies::LoadedCopyHeader() const {
  return HeaderIn(Loaded() == SaveCopy::kCloud ? cloudGeneral_ : storeGeneral_);
}

void SlotCopies::CheckCopiesAgree(CopiesThatDisagree disagreeing) const {
  const Disagreement how = HowCopiesDisagree();
  if (how == Disagreement::kNone || disagreeing == CopiesThatDisagree::kWriteOver) return;
  // A disagreement is found only where both headers are there, so both can be dereferenced.
  const HeaderFacts local = ReadHeaderFacts(*HeaderIn(storeGeneral_));
  const HeaderFacts cloud = ReadHeaderFacts(*HeaderIn(cloudGeneral_));
  std::string message =
      "The game keeps two copies of slot " + EntryName(entry_) + " that disagree: ";
  if (how == Disagreement::kDates) {
    message += "the store's is dated " + local.date.value_or("(none)") + ", the Steam Cloud's " +
               cloud.date.value_or("(none)") + ", so the game would ask which to load.";
  } else {
    message += "the store's holds \"" + local.name.value_or("(no name)") + "\" (cash " +
               local.cash.value_or("(none)") + "), the Steam Cloud's \"" +
               cloud.name.value_or("(no name)") + "\" (cash " + cloud.cash.value_or("(none)") +
               "), and the game loads the Steam Cloud's.";
  }
  throw DisagreeingCopies(message +
                          " Start the game, load the slot, save and quit; then edit it here.");
}

}  // namespace quillmarch
