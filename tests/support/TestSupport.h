#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StoreWriter.h"
#include "locate/StoreLocation.h"
#include "save/JsonPath.h"
#include "system/Environment.h"

namespace quillmarch::test {

using quillmarch::ReadFileBytes;

// A fresh folder that is removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A small save with all six fields, a research project's "name" before the company's, and
// one staff member.
inline const std::string kStudioSave =
    R"({"currentRnDProject":{"name":"Project"},"company":{"name":"Studio","cash":70000,)"
    R"("fans":1250,"staff":[{"speedF":0.55,"researchF":0.5}],"researchPoints":42}})";

// A save the game loads, small: a game in development, research and a platform to give.
inline const std::string kLoadableSave =
    R"({"version":8,"company":{"name":"Co","cash":10,"fans":5,"researchPoints":1,)"
    R"("currentWeek":60,"currentLevel":1,"mods":[],"notifications":[],"activeNotifications":[],)"
    R"("licencedPlatforms":[{"id":"PC"}],"availablePlatforms":[{"id":"TES"}],)"
    R"("staff":[{"name":"Ann","speedF":1,"researchF":1,"slot":0}],"topics":[{"id":"Fantasy"}],)"
    R"("availableResearch":["AI"],"researchCompleted":[],"engines":[],"engineParts":[],)"
    R"("features":[],"flags":{},"currentGame":{"title":"Next","hypePoints":2}}})";

// `save` (a small save of a test, its company an object) with what the game's load needs
// and it lacks: the save format last, and an empty array for each of the company's lists
// the game reads without a check, put before the company's own members (where the save has
// one of them, its own comes later and counts).
std::string Loadable(std::string_view save);

std::string Utf16(std::string_view utf8);
// A refusal's words as a change that touched no file ends them: "<words>. Nothing was changed."
inline std::string NothingChanged(std::string_view words) {
  const bool ended = !words.empty() && words.back() == '.';
  return std::string(words) + (ended ? " " : ". ") + "Nothing was changed.";
}
// The value at `path` in a UTF-8 JSON text, as a save's lookup finds it.
inline FoundValue FindValue(std::string_view text, const JsonPath& path) {
  return JsonLookup({text, TextEncoding::kUtf8}).Find(path);
}
std::string Hex(std::string_view bytes);
std::string Unhex(std::string_view hex);

// The store the game wrote, in the shared fixtures; none where they are absent.
std::optional<std::string> SharedStorePath();
// Copies the shared store into `dir`; the caller skips when it is absent.
std::optional<std::string> CopyOfSharedStore(const TempDir& dir);

// The store at `path`, without a cloud folder.
inline StoreLocation At(const std::string& path) { return {path, std::nullopt, std::nullopt}; }

// A Linux system whose home folder is `home` (created), with no other variable set.
Environment HomeAt(const std::filesystem::path& home);

// Creates the folders above `path` and a store there: a copy of the game's store where it is
// at hand, else a small store with a save in slot 1.
void PlantStore(const std::filesystem::path& path);

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to);
// `piece` `times` times over.
std::string Repeat(std::string_view piece, std::size_t times);

// A text with paths, its separators all '/' where the system's own is '\\' (Windows); as it
// is elsewhere. Tests on Windows give the finder Linux homes, which it joins with '/', while
// the folders it lists join with '\\': both sides of a comparison pass through this.
std::string Slashed(std::string text);
std::vector<std::string> Slashed(std::vector<std::string> texts);
std::optional<std::string> Slashed(std::optional<std::string> text);

// Makes `link` a symbolic link to the folder `target`; false where the system cannot (Wine).
bool TryFolderLink(const std::filesystem::path& target, const std::filesystem::path& link);

// The message of the failure `work` throws, or "no failure".
template <typename Work>
std::string FailureOf(Work&& work) {
  try {
    work();
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "no failure";
}

}  // namespace quillmarch::test

#define QUILLMARCH_SHARED_STORE_OR_SKIP(dir, var)                                    \
  const std::optional<std::string> var = ::quillmarch::test::CopyOfSharedStore(dir); \
  if (!var)                                                                          \
  GTEST_SKIP() << "shared fixtures absent (../shared/fixtures): the test of "        \
                  "the game's own store does not run"
