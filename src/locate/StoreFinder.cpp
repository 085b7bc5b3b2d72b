#include "locate/StoreFinder.h"

#include <algorithm>
#include <filesystem>

#include "common/Failure.h"
#include "system/Files.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;

// Flatpak's name of the Steam app: its folders are named by it.
constexpr std::string_view kFlatpakSteam = "com.valvesoftware.Steam";

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(PathFromUtf8(path), error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(PathFromUtf8(path), error);
}

// The same folder however it is reached (links, "..", a trailing separator).
std::string FolderIdentity(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::canonical(PathFromUtf8(path), error);
  return error ? path : Utf8FromPath(canonical);
}

std::optional<fs::file_time_type> WriteTime(const std::string& path) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(PathFromUtf8(path), error);
  if (error) return std::nullopt;
  return time;
}

std::vector<std::string> SteamRootPlaces(const Environment& environment) {
  const HostSystem system = environment.system;
  if (system == HostSystem::kWindows) {
    return {NativeSeparators(
        system, environment.steamPathSetting.value_or("C:\\Program Files (x86)\\Steam"))};
  }
  const std::optional<std::string> home = environment.Home();
  if (!home) return {};
  if (system == HostSystem::kMacOs)
    return {JoinPath(system, *home, {"Library", "Application Support", "Steam"})};
  return {JoinPath(system, *home, {".local", "share", "Steam"}),
          JoinPath(system, *home, {".steam", "steam"}), JoinPath(system, *home, {".steam", "root"}),
          JoinPath(system, *home, {".var", "app", kFlatpakSteam, ".local", "share", "Steam"}),
          JoinPath(system, *home, {"snap", "steam", "common", ".local", "share", "Steam"})};
}

// The folders of `places` that exist, each once however it is reached, in order.
std::vector<std::string> ExistingFolders(const std::vector<std::string>& places) {
  std::vector<std::string> folders;
  std::vector<std::string> identities;
  for (const std::string& place : places) {
    if (!IsFolder(place)) continue;
    std::string identity = FolderIdentity(place);
    if (std::find(identities.begin(), identities.end(), identity) != identities.end()) continue;
    identities.push_back(std::move(identity));
    folders.push_back(place);
  }
  return folders;
}

// Every Steam library: each Steam folder and the libraries it lists, each once.
std::vector<std::string> SteamLibraries(const std::vector<std::string>& roots, HostSystem system) {
  std::vector<std::string> places;
  for (const std::string& root : roots) {
    places.push_back(root);
    const std::optional<std::string> vdf =
        ReadWholeFile(JoinPath(system, root, {"steamapps", "libraryfolders.vdf"}));
    if (!vdf) continue;
    for (std::string& library : ParseLibraryFolders(*vdf)) places.push_back(std::move(library));
  }
  return ExistingFolders(places);
}

std::string StoreUnder(HostSystem system, const std::string& dataFolder, std::string_view build) {
  return JoinPath(system, dataFolder, {build, "Local Storage", "file__0.localstorage"});
}

// The candidate written last; one whose time cannot be read wins only where there is no other.
struct LatestWritten {
  std::optional<std::string> path;
  std::optional<fs::file_time_type> time;

  void Offer(const std::string& candidate, const std::string& timeOf) {
    const std::optional<fs::file_time_type> written = WriteTime(timeOf);
    if (path && !(written && (!time || *written > *time))) return;
    path = candidate;
    time = written;
  }
};

}  // namespace

bool IsSteamBuildStore(const std::string& storePath) {
  const fs::path path = PathFromUtf8(storePath);
  return Utf8FromPath(path.parent_path().parent_path().filename()) == kSteamBuildFolder;
}

std::vector<std::string> FindSteamRoots(const Environment& environment) {
  return ExistingFolders(SteamRootPlaces(environment));
}

namespace {

// A VDF text's tokens: "{" and "}" stand for themselves; strings (with backslash escapes) are
// unquoted and marked by a leading '"'.
std::vector<std::string> VdfTokens(std::string_view vdf) {
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < vdf.size(); ++i) {
    const char c = vdf[i];
    if (c == '{' || c == '}') {
      tokens.emplace_back(1, c);
    } else if (c == '"') {
      std::string text = "\"";
      for (++i; i < vdf.size() && vdf[i] != '"'; ++i) {
        if (vdf[i] == '\\' && i + 1 < vdf.size()) ++i;
        text += vdf[i];
      }
      tokens.push_back(std::move(text));
    }
  }
  return tokens;
}

}  // namespace

std::vector<std::string> ParseLibraryFolders(std::string_view vdf) {
  // A library is the value of a "path" key at any depth, or, in the old layout, a numbered
  // key's value right under the top.
  const std::vector<std::string> tokens = VdfTokens(vdf);
  std::vector<std::string> libraries;
  int depth = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] == "{" || tokens[i] == "}") {
      depth += tokens[i] == "{" ? 1 : -1;
      continue;
    }
    if (i + 1 >= tokens.size() || tokens[i + 1].front() != '"') continue;
    const std::string key = tokens[i].substr(1);
    const bool numbered = !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
    if (key == "path" || (numbered && depth == 1)) libraries.push_back(tokens[i + 1].substr(1));
    ++i;
  }
  return libraries;
}

namespace {

// A place where a build of the game keeps its store; for the Steam build's, the Steam folders
// whose Steam Cloud folder holds that store's cloud copies (none for the other builds).
struct GamePlace {
  std::string path;
  std::vector<std::string> steamRoots;
};

// The Steam folders of `roots` that are `places` (however each is reached).
std::vector<std::string> RootsAmong(const std::vector<std::string>& roots,
                                    const std::vector<std::string>& places) {
  std::vector<std::string> identities;
  identities.reserve(places.size());
  for (const std::string& place : places) identities.push_back(FolderIdentity(place));
  std::vector<std::string> chosen;
  for (const std::string& root : roots) {
    if (std::find(identities.begin(), identities.end(), FolderIdentity(root)) != identities.end())
      chosen.push_back(root);
  }
  return chosen;
}

// Every place, in the order looked at. A store is paired with a Steam Cloud folder only where
// it is the store that Steam's own game uses: the Steam build's folder under the data folder
// that this Steam install gives its games (native, Flatpak, Snap, or the Proton prefix in one
// of its libraries). The folder's name alone pairs nothing: a copy kept elsewhere is another
// machine's or another Steam's store.
// The places of a system's builds, each with the Steam folders whose cloud it is paired with.
class PlaceList {
 public:
  explicit PlaceList(HostSystem system) : system_(system) {}

  // The builds' stores under `dataFolder`, in `order`; the Steam build's paired with `roots`.
  void Add(const std::string& dataFolder, const std::vector<std::string>& roots,
           std::initializer_list<std::string_view> order) {
    for (const std::string_view build : order) {
      places_.push_back({StoreUnder(system_, dataFolder, build),
                         build == kSteamBuildFolder ? roots : std::vector<std::string>{}});
    }
  }
  std::vector<GamePlace> Take() { return std::move(places_); }

 private:
  HostSystem system_;
  std::vector<GamePlace> places_;
};

// Linux: the config folder (native Steam), Flatpak's and Snap's own config folders, the Proton
// prefix in every library, and Wine's folder.
void AddLinuxPlaces(const Environment& environment, const std::vector<std::string>& roots,
                    PlaceList& places) {
  const HostSystem system = environment.system;
  const std::optional<std::string> home = environment.Home();
  std::optional<std::string> config = environment.Get("XDG_CONFIG_HOME");
  if (!config && home) config = JoinPath(system, *home, {".config"});
  if (config) {
    const std::vector<std::string> native =
        home ? RootsAmong(roots, {JoinPath(system, *home, {".local", "share", "Steam"}),
                                  JoinPath(system, *home, {".steam", "steam"}),
                                  JoinPath(system, *home, {".steam", "root"})})
             : std::vector<std::string>{};
    places.Add(*config, native, {kSteamBuildFolder, kClassicBuildFolder});
  }
  if (home) {
    // Flatpak's and Snap's Steam give their games a config folder of their own.
    const std::string flatpak = JoinPath(system, *home, {".var", "app", kFlatpakSteam});
    for (const std::string& root :
         RootsAmong(roots, {JoinPath(system, flatpak, {".local", "share", "Steam"})}))
      places.Add(JoinPath(system, flatpak, {"config"}), {root}, {kSteamBuildFolder});
    const std::string snap = JoinPath(system, *home, {"snap", "steam", "common"});
    for (const std::string& root :
         RootsAmong(roots, {JoinPath(system, snap, {".local", "share", "Steam"})}))
      places.Add(JoinPath(system, snap, {".config"}), {root}, {kSteamBuildFolder});
  }
  // The Windows build under Proton keeps its store inside the game's prefix, in a library of
  // the Steam folder whose cloud it uses.
  for (const std::string& root : roots) {
    for (const std::string& library : SteamLibraries({root}, system)) {
      places.Add(JoinPath(system, library,
                          {"steamapps", "compatdata", kSteamAppId, "pfx", "drive_c", "users",
                           "steamuser", "AppData", "Local"}),
                 {root}, {kSteamBuildFolder, kClassicBuildFolder});
    }
  }
  // Wine, and a store planted for a try-out.
  if (const std::optional<std::string> localAppData = environment.Get("LOCALAPPDATA"))
    places.Add(*localAppData, {}, {kClassicBuildFolder});
}

std::vector<GamePlace> GamePlaces(const Environment& environment) {
  const HostSystem system = environment.system;
  PlaceList list(system);
  const std::optional<std::string> home = environment.Home();
  const std::vector<std::string> roots = FindSteamRoots(environment);
  switch (system) {
    case HostSystem::kWindows:
      if (const std::optional<std::string> localAppData = environment.Get("LOCALAPPDATA"))
        list.Add(*localAppData, roots, {kClassicBuildFolder, kSteamBuildFolder});
      break;
    case HostSystem::kMacOs:
      if (home)
        list.Add(JoinPath(system, *home, {"Library", "Application Support"}), roots,
                 {kSteamBuildFolder, kClassicBuildFolder});
      break;
    case HostSystem::kLinux:
      AddLinuxPlaces(environment, roots, list);
      break;
  }
  std::vector<GamePlace> places = list.Take();
  // A library listed by two Steam folders is one place; the first one found keeps it.
  std::vector<GamePlace> unique;
  std::vector<std::string> seen;
  for (GamePlace& place : places) {
    std::string identity = CanonicalPath(place.path);
    if (std::find(seen.begin(), seen.end(), identity) != seen.end()) continue;
    seen.push_back(std::move(identity));
    unique.push_back(std::move(place));
  }
  return unique;
}

}  // namespace

std::vector<std::string> StorePlaces(const Environment& environment) {
  std::vector<std::string> places;
  for (GamePlace& place : GamePlaces(environment)) places.push_back(std::move(place.path));
  return places;
}

CloudPairing PairWithCloud(const std::string& storePath, const Environment& environment) {
  const std::string identity = CanonicalPath(storePath);
  for (const GamePlace& place : GamePlaces(environment)) {
    if (place.steamRoots.empty() || CanonicalPath(place.path) != identity) continue;
    return {true, FindCloudFolder(place.steamRoots, environment.system)};
  }
  return {false, std::nullopt};
}

std::optional<std::string> FindCloudFolder(const std::vector<std::string>& steamRoots,
                                           HostSystem system) {
  LatestWritten newest;
  for (const std::string& root : steamRoots) {
    const std::string userdata = JoinPath(system, root, {"userdata"});
    if (!IsFolder(userdata)) continue;
    std::error_code error;
    for (const fs::directory_entry& account :
         fs::directory_iterator(PathFromUtf8(userdata), error)) {
      const std::string remote =
          JoinPath(system, Utf8FromPath(account.path()), {kSteamAppId, "remote"});
      if (!IsFolder(remote)) continue;
      newest.Offer(remote, JoinPath(system, remote, {"general"}));
    }
  }
  return newest.path;
}

StoreSearch FindGameStore(const Environment& environment) {
  StoreSearch search;
  LatestWritten newest;
  for (std::string& path : StorePlaces(environment)) {
    const bool exists = IsFile(path);
    if (exists) newest.Offer(path, path);
    search.places.push_back({std::move(path), exists});
  }
  if (newest.path)
    search.found = StoreLocation{*newest.path, PairWithCloud(*newest.path, environment).cloudFolder,
                                 std::nullopt};
  return search;
}

StoreLocation GameStoreOrFail(const Environment& environment) {
  return FoundOrFail(FindGameStore(environment));
}

StoreLocation FoundOrFail(const StoreSearch& search) {
  if (search.found) return *search.found;
  std::string message = "No Game Dev Tycoon save store found. Looked in:\n";
  for (const StorePlace& place : search.places) message += "  " + place.path + "\n";
  if (search.places.empty()) message += "  (no place: the home folder is not known)\n";
  throw StoreNotFound(message);
}

std::string StoreNotFound::With(std::string_view wayOut) const {
  const std::string& message = Message();
  if (!message.empty() && message.back() == '\n') return message + std::string(wayOut);
  return WithFullStop(message) + " " + std::string(wayOut);
}

}  // namespace quillmarch
