/*
 * Turns a choice of store, by name or by path, into a StoreLocation. The offline source goes
 * through the store finder's search; the online one is a path built under LOCALAPPDATA, with no
 * check here that the file exists. A path given by hand is made absolute first, and that form is
 * both paired and returned.
 */
#include "locate/Sources.h"

#include "BuildConfig.h"
#include "common/Failure.h"
#include "locate/StoreFinder.h"
#include "system/Files.h"

namespace quillmarch {
std::string OnlineStorePath(HostSystem system, const std::string& baseFolder) {
  return JoinPath(system, baseFolder,
                  {"Google", "Chrome", "User Data", "Default", "Local Storage",
                   "http_" + std::string(build::kOnlineSiteHost) + "_0.localstorage"});
}

StoreLocation LocateStore(StoreSource source, const Environment& environment) {
  if (source == StoreSource::kOffline) return GameStoreOrFail(environment);
  const std::optional<std::string> baseFolder = environment.Get("LOCALAPPDATA");
  if (!baseFolder) {
    throw StoreNotFound(
        "The online edition's store lies in the local application-data folder, which this "
        "system does not have (LOCALAPPDATA is not set).");
  }
  return {OnlineStorePath(environment.system, *baseFolder), std::nullopt, std::nullopt};
}

StoreLocation NamedStore(const std::string& path, const Environment& environment) {
  StoreLocation location{AbsolutePath(path), std::nullopt, std::nullopt};
  const CloudPairing pairing = PairWithCloud(location.storePath, environment);
  location.cloudFolder = pairing.cloudFolder;
  // A paired place without a cloud folder gets the first note, an unpaired path that looks like
  // the Steam build's the second.
  if (pairing.steamPlace && !pairing.cloudFolder)
    location.cloudNote = kNoCloudFolderNote;
  else if (!pairing.steamPlace && IsSteamBuildStore(location.storePath))
    location.cloudNote = kCloudOfNoStoreNote;
  return location;
}

}  // namespace quillmarch
