/*
 * Works out where a save store lies. LocateStore leaves the offline store to GameStoreOrFail and
 * composes the online one from LOCALAPPDATA through OnlineStorePath. ExpandEnvString stands apart
 * from that path and fills in %NAME% references in a text.
 */
#include "editor/StorePaths.h"

#include <cstdlib>
#include <initializer_list>

#include "common/Failure.h"
#include "editor/StoreFinder.h"

namespace quillmarch {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Puts a separator before each part, so `base` comes without a trailing one: "a" with "b" and "c"
// gives "a/b/c" where the separator is a slash.
std::string JoinUnder(const std::string& base, std::initializer_list<std::string_view> parts) {
  std::string path = base;
  for (std::string_view part : parts) {
    path += kSeparator;
    path += part;
  }
  return path;
}

}  // namespace

std::string ExpandEnvString(std::string_view text) {
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('%', i);
    // A missing opening sign is passed on as a missing closing one, so the single test below
    // covers both.
    const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      result.append(text.substr(i));
      break;
    }
    result.append(text.substr(i, open - i));
    const std::string name(text.substr(open + 1, close - open - 1));
    // An empty or unset name is copied back with its percent signs. With X=1, "a%X%b" becomes
    // "a1b", and "%%" stays "%%". Inserted values are not scanned again, since `i` moves only
    // through `text`.
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value != nullptr)
      result += value;
    else
      result.append(text.substr(open, close - open + 1));
    i = close + 1;
  }
  return result;
}

std::string OnlineStorePath(const std::string& baseFolder) {
  return JoinUnder(baseFolder, {"Google", "Chrome", "User Data", "Default", "Local Storage",
                                "http_" QUILLMARCH_ONLINE_SITE_HOST "_0.localstorage"});
}

StoreLocation LocateStore(StoreSource source, const Environment& environment) {
  if (source == StoreSource::kOffline) return GameStoreOrFail(environment);
  const std::optional<std::string> baseFolder = environment.Get("LOCALAPPDATA");
  if (!baseFolder) {
    throw Failure(
        "The online edition's store lies in the local application-data folder, which this "
        "system does not have (LOCALAPPDATA is not set). " +
        std::string(kNameTheStoreFile));
  }
  return {OnlineStorePath(*baseFolder), std::nullopt};
}

}  // namespace quillmarch
