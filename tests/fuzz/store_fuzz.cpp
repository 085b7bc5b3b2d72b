// Read and Write on damaged stores: copies of the game's store (or of a small one made here
// where the game's is absent) with bytes overwritten as the input says. A clear failure or a
// correct result, never a crash or a hang.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "StoreWriter.h"
#include "common/Failure.h"
#include "encoding/ConvertText.h"
#include "operations/ReadSlot.h"
#include "operations/Restore.h"
#include "operations/WriteSlot.h"

namespace {

std::string g_pristine;
std::string g_path;
std::string g_backups;
std::filesystem::path g_folder;

// The target's own folder goes when the run ends.
void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = std::filesystem::temp_directory_path() /
             ("quillmarch-store-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(g_folder);
  std::atexit(RemoveFolder);
  g_path = (g_folder / "file__0.localstorage").string();
  g_backups = (g_folder / "backups").string();
  const char* shared = std::getenv("QUILLMARCH_FUZZ_STORE");
  if (shared != nullptr && std::filesystem::exists(shared)) {
    g_pristine = quillmarch::ReadFileBytes(shared);
  } else {
    const std::string save = quillmarch::ConvertText(
        R"({"currentRnDProject":{"name":"P"},"company":{"name":"Fuzz Co","cash":70000,)"
        R"("fans":1250,"staff":[{"speedF":0.55,"researchF":0.5}],"researchPoints":42}})",
        "UTF-8", "UTF-16LE");
    quillmarch::CreateStore(g_path, {{"1", std::string("header")}, {"slot_1", save}});
    g_pristine = quillmarch::ReadFileBytes(g_path);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Patches: a 3-byte offset (little-endian, taken modulo the file size), a length byte, then
  // that many bytes to write there.
  std::string damaged = g_pristine;
  for (std::size_t at = 0; at + 4 <= size;) {
    const std::size_t offset =
        (static_cast<std::size_t>(data[at]) | static_cast<std::size_t>(data[at + 1]) << 8 |
         static_cast<std::size_t>(data[at + 2]) << 16) %
        damaged.size();
    const std::size_t length = std::min<std::size_t>(data[at + 3], size - at - 4);
    for (std::size_t i = 0; i < length && offset + i < damaged.size(); ++i)
      damaged[offset + i] = static_cast<char>(data[at + 4 + i]);
    at += 4 + length;
  }
  std::filesystem::remove(g_path + "-journal");
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
  }

  const quillmarch::StoreLocation location{g_path, std::nullopt, std::nullopt};
  try {
    const quillmarch::FieldValues values =
        quillmarch::ReadSlot(location, quillmarch::Slot::k1).values;
    quillmarch::FieldEdits edits = values;
    edits[quillmarch::kCashField] = "123456789";
    quillmarch::WriteSlot(location, quillmarch::Slot::k1, edits, g_backups);
    // A store damaged elsewhere may still take the write; then the cash reads back as
    // written, or as it was where the old value was not whole.
    const quillmarch::FieldValues after =
        quillmarch::ReadSlot(location, quillmarch::Slot::k1).values;
    if (after[quillmarch::kCashField] != values[quillmarch::kCashField] &&
        after[quillmarch::kCashField] != "123456789")
      std::abort();
  } catch (const quillmarch::Failure&) {
  }
  return 0;
}
