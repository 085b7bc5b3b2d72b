// Trees laid out as the Steam build keeps its files, for the tests of Write and restore: the
// store under the Steam build's folder name, and a Steam Cloud folder holding the same texts as
// UTF-8 files.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "encoding/ConvertText.h"
#include "locate/StoreFinder.h"
#include "operations/Backups.h"
#include "save/Json.h"
#include "store/Store.h"

namespace quillmarch::test {

namespace fs = std::filesystem;

inline const std::string& kSave = test::kStudioSave;

inline std::string Header(std::string_view date) {
  return R"({"name":"Studio","cash":70000,"fans":1250,"currentWeek":12.5,"mods":[],"date":")" +
         std::string(date) + R"(","pirateMode":false})";
}

inline std::string General(std::string_view header, int version) {
  return R"({"version":)" + std::to_string(version) + R"(,"1":")" + EscapeJsonString(header) +
         R"(","language":"en","settings":"{\"x\":1}"})";
}

inline const std::string kDate = "2024-06-18T03:53:37.777Z";

// A home folder with the Steam build's store and a cloud folder, found as the editor finds them.
class SteamTree {
 public:
  // `rows` go into the store; `cloud` into the cloud folder as they are (UTF-8).
  SteamTree(const std::vector<StoreRow>& rows, const std::map<std::string, std::string>& cloud)
      : environment_(test::HomeAt(dir_.path() / "home")) {
    const fs::path home = dir_.path() / "home";
    const fs::path store =
        home / ".config/Game Dev Tycoon - Steam/Local Storage/file__0.localstorage";
    fs::create_directories(store.parent_path());
    CreateStore(store.string(), rows);
    const fs::path remote = home / ".local/share/Steam/userdata/4242/239820/remote";
    fs::create_directories(remote);
    for (const auto& [name, text] : cloud) std::ofstream(remote / name, std::ios::binary) << text;
  }

  // The usual tree: slot 1 with its header everywhere, and a few rows that are not saves.
  static std::unique_ptr<SteamTree> Usual(std::string_view cloudDate = kDate) {
    return std::make_unique<SteamTree>(
        std::vector<StoreRow>{{"slot_1", Utf16(kSave)},
                              {"1", Utf16(Header(kDate))},
                              {"general", Utf16(General(Header(kDate), 320))},
                              {"settings", Utf16("{}")}},
        std::map<std::string, std::string>{{"slot_1", kSave},
                                           {"general", General(Header(cloudDate), 321)},
                                           {"slot_knowledge", "{}"}});
  }

  StoreLocation Location() const { return GameStoreOrFail(environment_); }
  const Environment& environment() const { return environment_; }
  std::string Backups() const { return BackupRoot(environment_); }

  // Every file of the game: the store and each cloud file, by path.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    const StoreLocation location = Location();
    files[location.storePath] = ReadFileBytes(location.storePath);
    for (const fs::directory_entry& entry : fs::directory_iterator(*location.cloudFolder))
      files[entry.path().string()] = ReadFileBytes(entry.path().string());
    return files;
  }
  // What the game reads: every row of the store, and every cloud file. A restore puts entries
  // back, so the store's file itself may differ in bytes that hold no entry.
  std::map<std::string, std::string> Entries() const {
    std::map<std::string, std::string> entries;
    const StoreLocation location = Location();
    for (const StoreRow& row : ReadAllRows(location.storePath))
      entries["store:" + row.key] = row.value.value_or("(null)");
    for (const fs::directory_entry& entry : fs::directory_iterator(*location.cloudFolder))
      entries["cloud:" + entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    return entries;
  }
  std::string Cloud(std::string_view name) const {
    return ReadFileBytes((fs::path(*Location().cloudFolder) / name).string());
  }
  // A value as the game reads it when it starts: a change cut short is rolled back first.
  std::string StoreValue(std::string_view key) const {
    std::string value = "(none)";
    Store(Location().storePath).ForEachValue(key, [&](std::string_view bytes) {
      value = ConvertText(bytes, "UTF-16LE", "UTF-8");
    });
    return value;
  }

  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  Environment environment_;
};

inline FieldEdits CashAndName(std::string cash, std::string name) {
  FieldEdits edits;
  edits[kCashField] = std::move(cash);
  edits[kNameField] = std::move(name);
  return edits;
}

}  // namespace quillmarch::test
