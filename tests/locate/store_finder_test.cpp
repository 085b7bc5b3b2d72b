// The finder on throw-away home folders and on the environments of systems that are not here.
#include "locate/StoreFinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;
using test::FailureOf;
using test::HomeAt;
using test::PlantStore;
using test::TempDir;

// Joins a data folder, a build's folder and the store's fixed file name, and passes the result
// through test::Slashed. The tests pass the finder's paths through it too, so both sides of a
// comparison have the same separators on each host.
std::string StoreIn(const fs::path& dataFolder, std::string_view build) {
  return test::Slashed((dataFolder / build / "Local Storage" / "file__0.localstorage").string());
}

std::string ProtonStore(const fs::path& library, std::string_view build) {
  return StoreIn(library / "steamapps/compatdata/239820/pfx/drive_c/users/steamuser/AppData/Local",
                 build);
}

// An existing file keeps its content and gets only a new time, so a second call can make an older
// store the newest. The stream is a temporary, closed at the end of its statement; were it still
// open when the time is set, its late flush would replace that time with the present.
void Touch(const fs::path& path, fs::file_time_type time) {
  fs::create_directories(path.parent_path());
  if (!fs::exists(path)) std::ofstream(path) << "x";
  fs::last_write_time(path, time);
}

// The expected paths are spelt out with backslashes instead of built with StoreIn, because the
// separators are part of what is checked: they must come out right on a host whose own separator
// is '/'.
TEST(StorePlaces, Windows) {
  Environment windows;
  windows.system = HostSystem::kWindows;
  windows.variables["LOCALAPPDATA"] = "C:\\Users\\p\\AppData\\Local";
  EXPECT_EQ(
      StorePlaces(windows),
      (std::vector<std::string>{
          "C:\\Users\\p\\AppData\\Local\\Game Dev Tycoon\\Local Storage\\file__0.localstorage",
          "C:\\Users\\p\\AppData\\Local\\Game Dev Tycoon - Steam\\Local "
          "Storage\\file__0.localstorage"}));
  // A folder named with '/' (as Steam writes its own SteamPath) is shown with '\\' only.
  windows.variables["LOCALAPPDATA"] = "C:/Users/p/AppData/Local";
  EXPECT_EQ(StorePlaces(windows).front(),
            "C:\\Users\\p\\AppData\\Local\\Game Dev Tycoon\\Local Storage\\file__0.localstorage");
  // With the variable gone there is no base folder, and the answer is an empty list, not a path
  // relative to the current folder.
  windows.variables.clear();
  EXPECT_EQ(StorePlaces(windows), std::vector<std::string>{});
}

TEST(StorePlaces, MacOs) {
  Environment mac;
  mac.system = HostSystem::kMacOs;
  mac.variables["HOME"] = "/Users/p";
  EXPECT_EQ(StorePlaces(mac),
            (std::vector<std::string>{"/Users/p/Library/Application Support/Game Dev Tycoon - "
                                      "Steam/Local Storage/file__0.localstorage",
                                      "/Users/p/Library/Application Support/Game Dev "
                                      "Tycoon/Local Storage/file__0.localstorage"}));
}

// The list is asked for before any store exists: it names places to look in, not files found. The
// second half then adds further sources of places and checks their order and that no place comes
// twice.
TEST(StorePlaces, LinuxConfigFolderSteamLibrariesAndWine) {
  TempDir dir;
  const fs::path home = dir.path() / "home";
  Environment env = HomeAt(home);
  EXPECT_EQ(test::Slashed(StorePlaces(env)),
            (std::vector<std::string>{StoreIn(home / ".config", "Game Dev Tycoon - Steam"),
                                      StoreIn(home / ".config", "Game Dev Tycoon")}));

  // A Steam folder reached three ways, a Flatpak one, and a second library on another disk.
  const fs::path steam = home / ".local/share/Steam";
  const fs::path flatpak = home / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
  const fs::path library = dir.path() / "games" / "SteamLibrary";
  fs::create_directories(steam / "steamapps");
  fs::create_directories(flatpak);
  fs::create_directories(library);
  fs::create_directories(home / ".steam");
  test::TryFolderLink(steam, home / ".steam/steam");
  test::TryFolderLink(steam, home / ".steam/root");
  // Steam writes a path's backslashes (Windows) escaped.
  const auto vdfText = [](const fs::path& path) {
    std::string text;
    for (const char c : path.string()) text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return text;
  };
  // Entry 0 names the Steam folder that is also found as a root, entry 1 the library outside the
  // home folder. The stream is a temporary and is closed here, so the list is complete on disk
  // before the finder reads it.
  std::ofstream(steam / "steamapps/libraryfolders.vdf")
      << "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" << vdfText(steam)
      << "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" << vdfText(library)
      << "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"239820\"\t\t\"1\"\n\t\t}\n\t}\n}\n";
  // Three names lead to the first folder, yet it is given once. The extra library is no root: it
  // has to turn up later through the list of libraries.
  EXPECT_EQ(test::Slashed(FindSteamRoots(env)),
            test::Slashed(std::vector<std::string>{steam.string(), flatpak.string()}));

  env.variables["XDG_CONFIG_HOME"] = (dir.path() / "config").string();
  env.variables["LOCALAPPDATA"] = (dir.path() / "wine").string();
  // Ten places come out: two under XDG_CONFIG_HOME, which takes the place of the home's .config,
  // one in the Flatpak's own config folder, two for each of the three libraries, and one under
  // LOCALAPPDATA. The first Steam folder gives its pair once although the list names it again, and
  // its library follows it before the Flatpak root.
  EXPECT_EQ(
      test::Slashed(StorePlaces(env)),
      (std::vector<std::string>{
          StoreIn(dir.path() / "config", "Game Dev Tycoon - Steam"),
          StoreIn(dir.path() / "config", "Game Dev Tycoon"),
          StoreIn(home / ".var/app/com.valvesoftware.Steam/config", "Game Dev Tycoon - Steam"),
          ProtonStore(steam, "Game Dev Tycoon - Steam"), ProtonStore(steam, "Game Dev Tycoon"),
          ProtonStore(library, "Game Dev Tycoon - Steam"), ProtonStore(library, "Game Dev Tycoon"),
          ProtonStore(flatpak, "Game Dev Tycoon - Steam"), ProtonStore(flatpak, "Game Dev Tycoon"),
          StoreIn(dir.path() / "wine", "Game Dev Tycoon")}));
}

// In the new layout a library is a block with a path entry, and each doubled backslash comes back
// as one. The number 239820 under apps is a key with a text value too, but deeper down, and must
// not be taken for a library.
TEST(LibraryFolders, NewAndOldLayouts) {
  EXPECT_EQ(ParseLibraryFolders(R"("libraryfolders"
{
	"0"
	{
		"path"		"C:\\Program Files (x86)\\Steam"
		"apps" { "239820" "123" }
	}
	"1" { "path" "D:\\Games" "label" "" }
})"),
            (std::vector<std::string>{"C:\\Program Files (x86)\\Steam", "D:\\Games"}));
  // In the old layout the numbered key holds the path itself. The values 1 and -5 of the named
  // keys before it are texts as well and must stay out of the result.
  EXPECT_EQ(
      ParseLibraryFolders(
          R"("LibraryFolders" { "TimeNextStatsReport" "1" "ContentStatsID" "-5" "1" "/mnt/lib" })"),
      std::vector<std::string>{"/mnt/lib"});
  EXPECT_EQ(ParseLibraryFolders("not a vdf \"path"), std::vector<std::string>{});
}

TEST(FindGameStore, TheStoreSavedLastAndItsCloudFolder) {
  TempDir dir;
  const fs::path home = dir.path() / "home";
  const Environment env = HomeAt(home);
  const auto now = fs::file_time_type::clock::now();
  const std::string classic = StoreIn(home / ".config", "Game Dev Tycoon");
  const std::string steamBuild = StoreIn(home / ".config", "Game Dev Tycoon - Steam");
  Touch(classic, now - std::chrono::hours(1));
  Touch(steamBuild, now - std::chrono::hours(2));

  // The classic store is one hour old and the Steam one two, so the classic one wins although the
  // Steam build is listed first in the places.
  StoreSearch search = FindGameStore(env);
  ASSERT_TRUE(search.found);
  EXPECT_EQ(test::Slashed(search.found->storePath), classic);
  EXPECT_EQ(search.found->cloudFolder, std::nullopt);  // no Steam build's store
  EXPECT_EQ(search.places.size(), 2U);
  EXPECT_TRUE(search.places[0].exists && search.places[1].exists);

  // Two accounts: the one whose cloud "general" was written last.
  const fs::path userdata = home / ".local/share/Steam/userdata";
  Touch(userdata / "111/239820/remote/general", now - std::chrono::hours(5));
  Touch(userdata / "222/239820/remote/general", now - std::chrono::hours(3));
  fs::create_directories(userdata / "333/other-game/remote");
  // Now the Steam store is the newest, and a cloud folder is looked for. Of the two general files
  // the one three hours old beats the one five hours old, which gives account 222.
  Touch(steamBuild, now);
  search = FindGameStore(env);
  ASSERT_TRUE(search.found);
  EXPECT_EQ(test::Slashed(search.found->storePath), steamBuild);
  EXPECT_EQ(test::Slashed(search.found->cloudFolder),
            test::Slashed((userdata / "222/239820/remote").string()));
}

TEST(FindGameStore, NoneFoundNamesThePlacesAndTheWayOut) {
  TempDir dir;
  const Environment env = HomeAt(dir.path() / "home");
  EXPECT_THROW(GameStoreOrFail(env), StoreNotFound);
  const std::string message = FailureOf([&] { GameStoreOrFail(env); });
  EXPECT_EQ(test::Slashed(message),
            "No Game Dev Tycoon save store found. Looked in:\n  " +
                StoreIn(dir.path() / "home/.config", "Game Dev Tycoon - Steam") + "\n  " +
                StoreIn(dir.path() / "home/.config", "Game Dev Tycoon") + "\n");
  // Each front end puts its way out after it: on a line of its own after the list.
  EXPECT_EQ(StoreNotFound("Looked in:\n  a\n").With("Way out."), "Looked in:\n  a\nWay out.");
  // Text that ends in a line break is followed directly by the way out; text without one is first
  // closed with a full stop and a space.
  EXPECT_EQ(StoreNotFound("Not there").With("Way out."), "Not there. Way out.");
  EXPECT_EQ(message.find("%LOCALAPPDATA%"), std::string::npos);
}

// No libraryfolders.vdf is written here, so the store is found because a Steam folder counts as a
// library even when no list names it.
TEST(FindGameStore, ProtonPrefix) {
  TempDir dir;
  const fs::path home = dir.path() / "home";
  const std::string store = ProtonStore(home / ".local/share/Steam", "Game Dev Tycoon - Steam");
  PlantStore(store);
  const StoreSearch search = FindGameStore(HomeAt(home));
  ASSERT_TRUE(search.found);
  EXPECT_EQ(test::Slashed(search.found->storePath), store);
}

// A store is paired with a Steam Cloud folder only where a Steam install's game keeps it: by
// its place, however the path is written, never by its folder's name alone.
struct PairingCase {
  const char* name;
  const char* store;  // under the test's folder
  const char* cloud;  // the cloud folder it is paired with, under the test's folder; "" none
};

class PairingTest : public testing::TestWithParam<PairingCase> {};

// Both Steam folders get an account 7 with a cloud folder, so pairing a store with the wrong
// install gives a different path and not merely none. The library belongs to the native install
// alone, through its libraryfolders.vdf.
TEST_P(PairingTest, PairsAStoreByItsPlace) {
  TempDir dir;
  const fs::path home = dir.path() / "home";
  const fs::path native = home / ".local/share/Steam";
  const fs::path flatpak = home / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
  const fs::path library = dir.path() / "SteamLibrary";
  fs::create_directories(native / "steamapps");
  std::string escaped;  // Steam writes a path's backslashes (Windows) escaped
  for (const char c : library.string())
    escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  std::ofstream(native / "steamapps/libraryfolders.vdf")
      << "\"libraryfolders\" { \"1\" { \"path\" \"" << escaped << "\" } }";
  for (const fs::path& root : {native, flatpak})
    fs::create_directories(root / "userdata/7/239820/remote");
  fs::create_directories(library);
  const fs::path store = dir.path() / GetParam().store;
  PlantStore(store);

  const CloudPairing pairing = PairWithCloud(store.string(), HomeAt(home));
  const std::string expected = GetParam().cloud;
  EXPECT_EQ(pairing.steamPlace, !expected.empty());
  EXPECT_EQ(test::Slashed(pairing.cloudFolder.value_or("")),
            expected.empty() ? "" : test::Slashed((dir.path() / expected).string()));
}

// The case with dots must pair like the plain one, since x/.. and ./ lead to the same place. The
// library case leads back to the native install's cloud folder. The last two have none: one has
// the Steam build's folder name in another place, the other the right place under the classic
// build's name.
INSTANTIATE_TEST_SUITE_P(
    Places, PairingTest,
    testing::Values(
        PairingCase{"Native",
                    "home/.config/Game Dev Tycoon - Steam/Local Storage/file__0.localstorage",
                    "home/.local/share/Steam/userdata/7/239820/remote"},
        PairingCase{
            "NativeWrittenWithDots",
            "home/.config/x/../Game Dev Tycoon - Steam/Local Storage/./file__0.localstorage",
            "home/.local/share/Steam/userdata/7/239820/remote"},
        PairingCase{"Flatpak",
                    "home/.var/app/com.valvesoftware.Steam/config/Game Dev Tycoon - Steam/Local "
                    "Storage/file__0.localstorage",
                    "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/userdata/7/239820/"
                    "remote"},
        PairingCase{"ProtonInALibrary",
                    "SteamLibrary/steamapps/compatdata/239820/pfx/drive_c/users/steamuser/"
                    "AppData/Local/Game Dev Tycoon - Steam/Local Storage/file__0.localstorage",
                    "home/.local/share/Steam/userdata/7/239820/remote"},
        PairingCase{"SteamNamedFolderElsewhere",
                    "friend/Game Dev Tycoon - Steam/Local Storage/file__0.localstorage", ""},
        PairingCase{"ClassicBuild",
                    "home/.config/Game Dev Tycoon/Local Storage/file__0.localstorage", ""}),
    [](const testing::TestParamInfo<PairingCase>& param) { return param.param.name; });

}  // namespace
}  // namespace quillmarch
