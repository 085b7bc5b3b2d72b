/*
 * Keeps copies of files in dated folders under one root and copies them back on request. The only
 * state is on disk: CreateBackup copies the files and then writes a manifest, which ReadBackup
 * later parses to rebuild the same Backup. ListBackups is built on that parsing and sorts what it
 * finds, and PruneBackups relies on its order. PutBack takes a Backup and copies its files to the
 * paths recorded there.
 */
#include "editor/Backups.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "common/Failure.h"
#include "editor/Files.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;

constexpr const char* kManifest = "manifest.txt";
// ReadBackup compares this line exactly, so changing it would hide existing backups from listing
// and from pruning.
constexpr const char* kManifestHeading = "quillmarch backup 1";

// "20261216T023012.345Z": sorts as the times do.
std::string TimeStamp() {
  // Seconds and milliseconds both come from this one reading, so that they describe the same
  // moment.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
  char withMillis[40];
  // The padding keeps every stamp the same width, which sorting by name needs: 7 ms is written as
  // ".007Z".
  std::snprintf(withMillis, sizeof withMillis, "%s.%03dZ", text, static_cast<int>(millis));
  return withMillis;
}

std::string KindName(BackupFile::Kind kind) {
  return kind == BackupFile::Kind::kStore ? "store" : "cloud";
}

std::string ManifestText(const std::vector<BackupFile>& files) {
  std::string text = std::string(kManifestHeading) + "\n";
  for (const BackupFile& file : files)
    text += KindName(file.kind) + "\t" + file.name + "\t" + file.originalPath + "\n";
  return text;
}

// Gives none for a folder whose manifest is absent or has any malformed line; a backup is never
// returned with part of its files.
std::optional<Backup> ReadBackup(const fs::path& folder) {
  const std::optional<std::string> manifest = ReadWholeFile(TextOf(folder / kManifest));
  if (!manifest) return std::nullopt;
  std::istringstream lines(*manifest);
  std::string line;
  if (!std::getline(lines, line) || line != kManifestHeading) return std::nullopt;
  Backup backup{TextOf(folder.filename()), TextOf(folder), {}};
  while (std::getline(lines, line)) {
    const std::size_t first = line.find('\t');
    // With no first tab, `second` is npos as well, so the one test below covers both.
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const std::string kind = line.substr(0, first);
    if (kind != "store" && kind != "cloud") return std::nullopt;
    // The path is all that follows the second tab, so it may hold tabs itself. With "store",
    // "a.bin" and "/x/y" the tabs are at 5 and 11, and the name takes 11 - 5 - 1 = 5 characters.
    backup.files.push_back({kind == "store" ? BackupFile::Kind::kStore : BackupFile::Kind::kCloud,
                            line.substr(first + 1, second - first - 1), line.substr(second + 1)});
  }
  return backup;
}

}  // namespace

// A case that lacks the variable or home folder it needs breaks out of the switch to the throw at
// the end.
std::string BackupRoot(const Environment& environment) {
  const HostSystem system = environment.system;
  const std::optional<std::string> home = environment.Home();
  switch (system) {
    case HostSystem::kWindows:
      if (const std::optional<std::string> local = environment.Get("LOCALAPPDATA"))
        return JoinPath(system, *local, {"Quillmarch", "backups"});
      break;
    case HostSystem::kMacOs:
      if (home)
        return JoinPath(system, *home, {"Library", "Application Support", "Quillmarch", "backups"});
      break;
    case HostSystem::kLinux:
      if (const std::optional<std::string> data = environment.Get("XDG_DATA_HOME"))
        return JoinPath(system, *data, {"quillmarch", "backups"});
      if (home) return JoinPath(system, *home, {".local", "share", "quillmarch", "backups"});
      break;
  }
  throw Failure("No folder for backups: the home folder is not known");
}

Backup CreateBackup(const std::string& root, const std::string& label,
                    const std::vector<BackupFile>& files) {
  // The manifest has one line per file, so a line break in a path would split its entry. This is
  // checked before any folder is made.
  for (const BackupFile& file : files) {
    if (file.originalPath.find('\n') != std::string::npos)
      throw Failure("Cannot back up \"" + file.originalPath + "\": its name holds a line break");
  }
  std::error_code error;
  fs::create_directories(PathOf(root), error);
  // A name of its own even when two Writes fall in one millisecond.
  const std::string stamp = TimeStamp() + "-" + label;
  fs::path folder = PathOf(root) / PathOf(stamp);
  // An existing folder makes create_directory return false without an error, and the next name is
  // tried: "-2", "-3" and so on up to "-100". A real error, including a root that could not be
  // made above, ends the loop at once.
  for (int n = 2; !fs::create_directory(folder, error); ++n) {
    if (error || n > 100) throw Failure("Cannot make the backup folder \"" + TextOf(folder) + "\"");
    folder = PathOf(root) / PathOf(stamp + "-" + std::to_string(n));
  }
  Backup backup{TextOf(folder.filename()), TextOf(folder), files};
  try {
    for (const BackupFile& file : files)
      CopyFileWhole(file.originalPath, TextOf(folder / PathOf(file.name)));
    // The manifest last: a folder without one is no backup.
    ReplaceFile(TextOf(folder / kManifest), ManifestText(files));
  } catch (...) {
    // Passing `error` keeps a failed removal from replacing the exception that is thrown on.
    fs::remove_all(folder, error);
    throw;
  }
  return backup;
}

void PruneBackups(const std::string& root) {
  const std::vector<Backup> all = ListBackups(root);
  std::error_code error;
  // The list is newest first, so the oldest lie at the end: of 32 backups, those at 30 and 31 go.
  // A folder that cannot be removed is passed over.
  for (std::size_t i = kBackupsKept; i < all.size(); ++i)
    fs::remove_all(PathOf(all[i].folder), error);
}

std::vector<Backup> ListBackups(const std::string& root) {
  std::vector<Backup> backups;
  std::error_code error;
  // A root that does not exist yet gives an empty list, not an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(root), error)) {
    if (!entry.is_directory(error)) continue;
    if (std::optional<Backup> backup = ReadBackup(entry.path()))
      backups.push_back(std::move(*backup));
  }
  // Ids begin with the time stamp, so descending text order puts the newest first.
  std::sort(backups.begin(), backups.end(),
            [](const Backup& a, const Backup& b) { return a.id > b.id; });
  return backups;
}

void PutBack(const Backup& backup, const std::optional<std::vector<std::string>>& only) {
  for (const BackupFile& file : backup.files) {
    // Without `only` every file is copied; an empty list, in contrast, copies none.
    if (only && std::find(only->begin(), only->end(), file.originalPath) == only->end()) continue;
    CopyFileWhole(TextOf(PathOf(backup.folder) / PathOf(file.name)), file.originalPath);
  }
}

}  // namespace quillmarch
