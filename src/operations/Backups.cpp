/*
 * Keeps copies of a store and its cloud files, one folder for each backup, described by a
 * manifest. CreateBackup fills a hidden folder and moves it to its final name once it is whole.
 * ListBackups reads the visible folders back through ReadBackup, which notes a bad manifest in the
 * record, and PruneBackups works from that list. The kept mark, the note and the list of changes
 * are files beside the manifest, so setting them leaves it untouched. Listing does not compare the
 * copies with their digests; CheckBackupWhole does.
 */
#include "operations/Backups.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Failure.h"
#include "common/Fingerprint.h"
#include "common/Sha256.h"
#include "system/Files.h"
#include "system/NewFile.h"

namespace quillmarch {
namespace {

namespace fs = std::filesystem;

// BackupFolder takes a folder for a backup only where this file is in it.
constexpr const char* kManifest = "manifest.txt";
// Version 1 named the slot only in the folder's name; version 2 names it in the manifest;
// version 3 gives each file's SHA-256 before its name; version 4 also names the cloud files
// that were not there ("absent"); version 5 ends with a line "end", so that a manifest cut short
// is known as such; version 6 gives a Fingerprint instead of the SHA-256: the digest only tells
// a damaged copy from a sound one (whoever could forge a copy could rewrite the manifest too),
// and SHA-256 (about 57 MB/s here) cost more than the copy itself on a big store.
constexpr std::string_view kManifestHeadingV1 = "quillmarch backup 1";
constexpr std::string_view kManifestHeadingV2 = "quillmarch backup 2";
constexpr std::string_view kManifestHeadingV3 = "quillmarch backup 3";
constexpr std::string_view kManifestHeadingV4 = "quillmarch backup 4";
constexpr std::string_view kManifestHeadingV5 = "quillmarch backup 5";
// The heading ManifestText writes; the others are only compared with in ReadBackup. A new version
// needs its place both in that comparison and in the flags worked out after it.
constexpr std::string_view kManifestHeading = "quillmarch backup 6";
// Has no tab, so it cannot pass for an entry: ReadManifestLine refuses a line without one.
constexpr std::string_view kManifestEnd = "end";
// Used both as the manifest's reason and as part of the folder name, where ReadBackup looks for it
// in version 1.
constexpr std::string_view kBeforeRestoreLabel = "before-restore";

// A backup being made lies under a hidden name: ".<its name>.partial".
constexpr std::string_view kHalfMadeEnd = ".partial";
// The leading dot makes ListBackups pass the folder by; dot and ending together let
// RemoveHalfMadeBackups delete it.
std::string HalfMadeName(const std::string& name) { return "." + name + std::string(kHalfMadeEnd); }
// At least one character must stand between the dot and the ending: ".a.partial" has 10 characters
// and passes, "..partial" has 9 and does not. The length test also keeps the subtraction below
// from wrapping round.
bool IsHalfMade(const std::string& name) {
  return name.size() > kHalfMadeEnd.size() + 1 && name.front() == '.' &&
         name.compare(name.size() - kHalfMadeEnd.size(), kHalfMadeEnd.size(), kHalfMadeEnd) == 0;
}

// The moment a backup is taken, as its folder name starts ("20261216T023012.345Z": sorts as
// the times do) and as the manifest gives it ("2026-12-16T02:30:12.345Z").
struct Moment {
  std::string stamp;
  std::string time;
};

// "2026-12-16T02:30:12.345Z" from a folder name that starts "20261216T023012.345Z".
std::string TimeFromId(std::string_view id) {
  // A stamp has 20 characters: 8 of date, the T, 6 of time, the point, 3 of milliseconds and the
  // Z. Only the length and the T are tested; a name that fails gives an empty time.
  if (id.size() < 20 || id[8] != 'T') return "";
  const auto part = [&](std::size_t at, std::size_t length) {
    return std::string(id.substr(at, length));
  };
  return part(0, 4) + "-" + part(4, 2) + "-" + part(6, 2) + "T" + part(9, 2) + ":" + part(11, 2) +
         ":" + part(13, 2) + part(15, 5);
}

// Both forms come from one reading of the clock, the second cut from the first, so a folder's name
// and its manifest give the same moment.
Moment Now() {
  using namespace std::chrono;
  // Rounded down to whole milliseconds, so the part below a second is 0 to 999 and fits the three
  // digits of the stamp.
  const auto now = floor<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02d%02d%02d.%03dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
  const std::string compact = stamp;
  return {compact, TimeFromId(compact)};
}

// A version-1 folder name ends in "-slot_<name>", maybe followed by "-<n>".
std::optional<Slot> SlotFromId(std::string_view id) {
  // The last "-slot_" counts, and its 6 characters are skipped. The name then runs to the next
  // hyphen, so "-slot_x-2" and "-slot_x-before-restore" both give "x"; with no hyphen left, substr
  // keeps the whole rest.
  const std::size_t at = id.rfind("-slot_");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view name = id.substr(at + 6);
  name = name.substr(0, name.find('-'));
  return ParseSlot(name);
}

// These words are the keys of the manifest's file lines and must stay the ones ReadManifestLine
// tests for.
std::string KindName(BackupFile::Kind kind) {
  return kind == BackupFile::Kind::kStore ? "store" : "cloud";
}

// A new reason must be known to ReadManifestLine too, which refuses a reason line with any other
// word.
std::string_view ReasonName(BackupReason reason) {
  return reason == BackupReason::kWrite ? "write" : kBeforeRestoreLabel;
}

// The slot must be set, as it is dereferenced here. Fields are parted by tabs with the original
// path last: the reader cuts at the first tabs and takes the rest as the path, so a path may
// itself hold a tab.
std::string ManifestText(const Backup& backup) {
  std::string text = std::string(kManifestHeading) + "\n";
  text += "slot\t" + std::string(SlotName(*backup.slot)) + "\n";
  text += "reason\t" + std::string(ReasonName(backup.reason)) + "\n";
  text += "time\t" + backup.time + "\n";
  if (backup.headerDateAfter) text += "after\t" + *backup.headerDateAfter + "\n";
  for (const BackupFile& file : backup.files) {
    // A file that was not there has no copy, so its line carries neither digest nor name. Its kind
    // is not written either; it is read back as a cloud file.
    if (file.absent) {
      text += "absent\t" + file.originalPath + "\n";
      continue;
    }
    text += KindName(file.kind) + "\t" + file.digest + "\t" + file.name + "\t" + file.originalPath +
            "\n";
  }
  return text + std::string(kManifestEnd) + "\n";
}

// One manifest line after the heading; false when it is none the manifest may hold.
bool ReadManifestLine(const std::string& line, bool withDigest, bool withAbsent, Backup& backup) {
  const std::size_t first = line.find('\t');
  if (first == std::string::npos) return false;
  const std::string key = line.substr(0, first);
  std::string value = line.substr(first + 1);
  if (key == "slot") {
    backup.slot = ParseSlot(value);
    return backup.slot.has_value();
  }
  if (key == "reason") {
    // The reason is set before the word is tested: an unknown word leaves it at kWrite, and the
    // line is still refused.
    backup.reason =
        value == kBeforeRestoreLabel ? BackupReason::kBeforeRestore : BackupReason::kWrite;
    return value == kBeforeRestoreLabel || value == "write";
  }
  if (key == "time") {
    backup.time = value;
    return true;
  }
  // Allowed from version 4 on, by the same flag as "absent". In an older manifest both keys fall
  // through to the test for "store" and "cloud" and are refused.
  if (key == "after" && withAbsent) {
    backup.headerDateAfter = value;
    return true;
  }
  if (key == "absent" && withAbsent) {
    backup.files.push_back({BackupFile::Kind::kCloud, "", value, "", true});
    return true;
  }
  if (key != "store" && key != "cloud") return false;
  std::string digest;
  // With a digest the value is "D, tab, N, tab, P": D is cut off here, and N and P are split
  // below. Versions 1 and 2 hold only N and P, so the digest stays empty and CheckBackupWhole
  // passes the file by.
  if (withDigest) {
    const std::size_t end = value.find('\t');
    if (end == std::string::npos) return false;
    digest = value.substr(0, end);
    value.erase(0, end + 1);
  }
  const std::size_t second = value.find('\t');
  if (second == std::string::npos) return false;
  backup.files.push_back({key == "store" ? BackupFile::Kind::kStore : BackupFile::Kind::kCloud,
                          value.substr(0, second), value.substr(second + 1), digest});
  return true;
}

// What is wrong with the manifest goes into `damage`, and the entries read before that point are
// kept, so a damaged backup still shows in the list.
Backup ReadBackup(const fs::path& folder) {
  std::error_code error;
  // The time first comes from the folder's name; a "time" line in the manifest replaces it.
  Backup backup{Utf8FromPath(folder.filename()),
                Utf8FromPath(folder),
                {},
                std::nullopt,
                BackupReason::kWrite,
                TimeFromId(Utf8FromPath(folder.filename())),
                std::nullopt,
                std::nullopt,
                false,
                {}};
  // Looked up before the manifest, so that a backup whose manifest cannot be read is still known
  // as unfinished and PruneBackups leaves it.
  backup.unfinished = fs::exists(folder / kJournalFile, error);
  const std::optional<std::string> manifest = ReadWholeFile(Utf8FromPath(folder / kManifest));
  if (!manifest) {
    backup.damage = "it has no manifest.txt that can be read";
    return backup;
  }
  std::istringstream lines(*manifest);
  std::string line;
  if (!std::getline(lines, line) ||
      (line != kManifestHeading && line != kManifestHeadingV5 && line != kManifestHeadingV4 &&
       line != kManifestHeadingV3 && line != kManifestHeadingV2 && line != kManifestHeadingV1)) {
    backup.damage = "its manifest.txt is not one this program wrote";
    return backup;
  }
  // The flags build on each other: versions 5 and 6 have all three, version 4 digests and absent
  // files, version 3 digests only, 1 and 2 none. They are worked out here because the loop below
  // reuses `line`.
  const bool withEnd = line == kManifestHeading || line == kManifestHeadingV5;
  const bool withDigest = withEnd || line == kManifestHeadingV4 || line == kManifestHeadingV3;
  const bool withAbsent = withEnd || line == kManifestHeadingV4;
  if (line == kManifestHeadingV1) {
    backup.slot = SlotFromId(backup.id);
    if (backup.id.find(kBeforeRestoreLabel) != std::string::npos)
      backup.reason = BackupReason::kBeforeRestore;
  }
  bool ended = false;
  for (int number = 2; std::getline(lines, line); ++number) {
    if (withEnd && !ended && line == kManifestEnd) {
      ended = true;
      continue;
    }
    // Once the end line is read, a further line of whatever kind is damage, a second "end"
    // included.
    if (ended || !ReadManifestLine(line, withDigest, withAbsent, backup)) {
      backup.damage = "line " + std::to_string(number) + " of its manifest.txt cannot be read";
      return backup;
    }
  }
  // Older versions have no end line, so a cut between two of their lines cannot be told.
  if (withEnd && !ended) backup.damage = "its manifest.txt is cut short";
  return backup;
}

// A file's digest, read a piece at a time.
template <typename Digest>
std::string DigestOfFile(const std::string& path, Digest digest, std::string (Digest::*hex)()) {
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) throw Failure("Cannot read \"" + path + "\"");
  std::string piece(std::size_t{1} << 20, '\0');
  // The last read comes up short and ends the loop, but its bytes still count through gcount. A
  // file of 2.5 MiB is added as pieces of 1, 1 and 0.5 MiB.
  while (file) {
    file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    digest.Add(std::string_view(piece.data(), static_cast<std::size_t>(file.gcount())));
  }
  // Reaching the end sets the stream's fail bit but not its bad bit, so this throws only for a
  // real reading error.
  if (file.bad()) throw Failure("Cannot read \"" + path + "\"");
  return (digest.*hex)();
}

// SHA-256 gives 32 bytes, written as two hex digits each.
constexpr std::size_t kSha256Digits = 64;

// A file's digest of the kind `like` is (see BackupFile::digest).
std::string DigestOfFile(const std::string& path, std::string_view like) {
  // The length alone tells the kinds apart, which holds only while a Fingerprint's text is not 64
  // characters long too.
  if (like.size() == kSha256Digits) return DigestOfFile(path, Sha256(), &Sha256::HexDigest);
  return DigestOfFile(path, Fingerprint(), &Fingerprint::Hex);
}

}  // namespace

std::string UtcNow() { return Now().time; }

// Only names the folder; CreateBackup makes it. On Windows LOCALAPPDATA alone decides, while on
// Linux XDG_DATA_HOME goes before the home folder. A case that finds nothing breaks out to the
// failure at the end.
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

// The order is copies, manifest, journal, then the move to the final name. The journal function is
// called with the paths already absolute and the digests filled in. If a step fails after the
// hidden folder is made, that folder is removed and the failure passed on.
Backup CreateBackup(const std::string& root, Slot slot, BackupReason reason,
                    const std::vector<BackupFile>& files,
                    const std::optional<std::string>& headerDateAfter,
                    const std::function<std::string(const Backup&)>& journal) {
  // Tested before anything is made on disk: the manifest gives each file one line, and a break in
  // the path would split it.
  for (const BackupFile& file : files) {
    if (file.originalPath.find('\n') != std::string::npos)
      throw Failure("Cannot back up \"" + file.originalPath + "\": its name holds a line break");
  }
  // A new root's folders made last, each in the one above: the change's journal lives here.
  MakeFoldersDurably(root);
  std::error_code error;
  const Moment now = Now();
  std::string label = SlotKey(slot);
  if (reason == BackupReason::kBeforeRestore) label.append("-").append(kBeforeRestoreLabel);
  // A name of its own even when two changes fall in one millisecond; made under a hidden name
  // (see HalfMade) until it is whole.
  const std::string stamp = now.stamp + "-" + label;
  fs::path folder = PathFromUtf8(root) / PathFromUtf8(stamp);
  fs::path making = PathFromUtf8(root) / PathFromUtf8(HalfMadeName(stamp));
  // create_directory returns false without an error where the hidden folder already exists, so a
  // name taken in either form leads to the next number. The plain name is tried first, then "-2"
  // to "-100": 100 names before it gives up. An error also goes round until then, and the last one
  // is reported.
  for (int n = 2; fs::exists(folder, error) || !fs::create_directory(making, error); ++n) {
    if (n > 100)
      throw Failure("Cannot make the backup folder \"" + Utf8FromPath(folder) +
                        "\": " + (error ? error.message() : "every name is taken"),
                    error ? "(" + std::to_string(error.value()) + ") mkdir(" +
                                Utf8FromPath(making) + ") - " + error.message()
                          : "");
    const std::string numbered = stamp + "-" + std::to_string(n);
    folder = PathFromUtf8(root) / PathFromUtf8(numbered);
    making = PathFromUtf8(root) / PathFromUtf8(HalfMadeName(numbered));
  }
  // The record carries the final name and folder from the start, though the files still go into
  // `making`, so what the journal function takes from it holds after the move.
  Backup backup{Utf8FromPath(folder.filename()),
                Utf8FromPath(folder),
                files,
                slot,
                reason,
                now.time,
                headerDateAfter,
                std::nullopt,
                false,
                {}};
  try {
    for (BackupFile& file : backup.files) {
      // Absolute, so that a restore from another folder puts the file back where it was.
      file.originalPath = AbsolutePath(file.originalPath);
      // Skipped only after its path was made absolute, since the manifest lists absent files too.
      if (file.absent) continue;
      const std::string copy = Utf8FromPath(making / PathFromUtf8(file.name));
      CopyFileWhole(file.originalPath, copy);
      // Taken from the copy, not the original, so it describes the bytes kept here even if the
      // original changes in the meantime.
      file.digest = DigestOfFile(copy, Fingerprint(), &Fingerprint::Hex);
    }
    // Comes after the loop because its text holds the digests set there.
    ReplaceFile(Utf8FromPath(making / kManifest), ManifestText(backup));
    // Written before the move, so the folder takes its name with the journal already in it and
    // counts as unfinished from the start.
    if (journal) ReplaceFile(Utf8FromPath(making / kJournalFile), journal(backup));
    // Whole: it takes its name.
    MoveIntoPlace(Utf8FromPath(making), Utf8FromPath(folder));
  } catch (const Failure& failure) {
    // The error code keeps a failed clean-up from throwing in place of the failure that led here.
    fs::remove_all(making, error);
    throw Failure("Cannot take the backup in \"" + root + "\": " + failure.Message(),
                  failure.Detail());
  } catch (...) {
    fs::remove_all(making, error);
    throw;
  }
  backup.unfinished = static_cast<bool>(journal);
  return backup;
}

// Must not run while a backup is being made under the same root: its hidden folder looks just like
// one left behind. A root that cannot be opened gives an empty loop.
void RemoveHalfMadeBackups(const std::string& root) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(PathFromUtf8(root), error)) {
    if (IsHalfMade(Utf8FromPath(entry.path().filename()))) fs::remove_all(entry.path(), error);
  }
}

// A folder that cannot be removed stays without a word to the caller; one already gone is no
// error.
void DiscardBackup(const Backup& backup) {
  std::error_code error;
  fs::remove_all(PathFromUtf8(backup.folder), error);
}

void PruneBackups(const std::string& root) {
  std::vector<Backup> all = ListBackups(root);
  // Those the player kept neither count among the newest nor go.
  std::erase_if(all, [](const Backup& backup) { return backup.kept; });
  std::error_code error;
  // The list is newest first, so the entries from kBackupsKept on are the oldest: with a limit of
  // 3 and five backups, indexes 3 and 4 go. An unfinished one takes up a place in the count but is
  // not removed, as its journal lies in it.
  for (std::size_t i = kBackupsKept; i < all.size(); ++i) {
    if (!all[i].unfinished) fs::remove_all(PathFromUtf8(all[i].folder), error);
  }
}

namespace {

// The folder of backup `id` under `root`; a Failure where there is none.
fs::path BackupFolder(const std::string& root, const std::string& id) {
  // Nothing on disk is touched until the id has passed, as the file test stands last in the
  // condition. Refusing a leading dot shuts out ".." and half-made backups alike.
  fs::path folder = PathFromUtf8(root) / PathFromUtf8(id);
  std::error_code error;
  // An id is a folder's name, never a path that leads elsewhere.
  if (id.empty() || id.find_first_of("/\\") != std::string::npos || id.starts_with(".") ||
      !fs::is_regular_file(folder / kManifest, error))
    throw Failure("There is no backup " + id + " in \"" + root + "\"").NothingChanged();
  return folder;
}

// Writes `text` whole as the file `name` of a backup's folder, or removes it for none.
void WriteMark(const fs::path& folder, const char* name, const std::optional<std::string>& text) {
  const fs::path path = folder / name;
  if (!text) {
    std::error_code error;
    // Removing a mark that is not there sets no error, so clearing it twice does no harm.
    fs::remove(path, error);
    if (error)
      throw Failure("Cannot remove \"" + Utf8FromPath(path) + "\"", "remove: " + error.message());
    return;
  }
  NewFile file(Utf8FromPath(path));
  file.Write(*text);
  file.Commit();
}

}  // namespace

// Only the file's presence counts; ListBackups does not read the text in it.
void KeepBackup(const std::string& root, const std::string& id, bool keep) {
  WriteMark(BackupFolder(root, id), kKeptFile,
            keep ? std::optional<std::string>("kept\n") : std::nullopt);
}

// An empty note removes the file, and ListBackups reads a missing file as an empty note, so the
// two mean the same.
void NoteBackup(const std::string& root, const std::string& id, const std::string& note) {
  WriteMark(BackupFolder(root, id), kNoteFile,
            note.empty() ? std::nullopt : std::optional<std::string>(note));
}

// Gives the newest first, and an empty list where the root cannot be opened.
std::vector<Backup> ListBackups(const std::string& root) {
  std::vector<Backup> backups;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(PathFromUtf8(root), error)) {
    // A hidden folder is a backup still being made, or one a change cut short left.
    if (!entry.is_directory(error) || Utf8FromPath(entry.path().filename()).starts_with("."))
      continue;
    Backup backup = ReadBackup(entry.path());
    if (const std::optional<std::string> note =
            ReadWholeFile(Utf8FromPath(entry.path() / kChangesFile))) {
      // Cuts the text into lines and drops empty ones. For "a", two line breaks and "b": "a" is
      // taken at 0, at 2 the end equals the start and nothing is added, and at 3 `min` turns the
      // missing break into the text's size, so "b" is taken.
      std::size_t at = 0;
      while (at < note->size()) {
        const std::size_t end = std::min(note->find('\n', at), note->size());
        if (end > at) backup.changes.push_back(note->substr(at, end - at));
        at = end + 1;
      }
    }
    backup.kept = fs::exists(entry.path() / kKeptFile, error);
    backup.note = ReadWholeFile(Utf8FromPath(entry.path() / kNoteFile)).value_or("");
    backups.push_back(std::move(backup));
  }
  // An id starts with its stamp, whose fields have fixed widths from year to millisecond, so the
  // order of the text is the order in time. PruneBackups depends on this direction.
  std::sort(backups.begin(), backups.end(),
            [](const Backup& a, const Backup& b) { return a.id > b.id; });
  return backups;
}

std::string ShownTime(const std::string& time) {
  // 16 characters reach to the minutes: "2026-12-16T02:30:12.345Z" becomes "2026-12-16 02:30 UTC".
  // A shorter text, such as the empty time of an oddly named folder, is given back as it is.
  if (time.size() < 16) return time;
  return time.substr(0, 10) + " " + time.substr(11, 5) + " UTC";
}

std::vector<std::string> WhatChangedLines(const Backup& backup, std::string_view indent) {
  std::vector<std::string> lines;
  if (backup.changes.empty()) return lines;
  const std::string in(indent);
  lines.push_back(in + "what changed:");
  for (std::size_t i = 0; i < backup.changes.size() && i < kChangesShown; ++i)
    lines.push_back(in + "  " + backup.changes[i]);
  // Counts what the loop left out: were the limit 10, 12 changes would end in "... and 2 more".
  // Without a folder in the record, the file is named alone.
  if (backup.changes.size() > kChangesShown)
    lines.push_back(in + "  ... and " + std::to_string(backup.changes.size() - kChangesShown) +
                    " more (" + (backup.folder.empty() ? "" : backup.folder + "/") + kChangesFile +
                    ")");
  return lines;
}

// The id stands at the margin and what belongs to it is indented. A damaged backup lists the files
// read before the damage.
std::vector<std::string> BackupLines(const Backup& backup) {
  std::vector<std::string> lines{backup.id + (backup.kept ? " (kept)" : "")};
  if (!backup.note.empty()) lines.push_back("  note: " + backup.note);
  if (backup.damage) lines.push_back("  damaged: " + *backup.damage);
  for (const BackupFile& file : backup.files)
    lines.push_back("  " + file.originalPath + (file.absent ? " (not there then)" : ""));
  for (std::string& line : WhatChangedLines(backup, "  ")) lines.push_back(std::move(line));
  return lines;
}

void NoteChanges(Backup& backup, std::vector<std::string> lines) {
  std::string note;
  for (const std::string& line : lines) note += line + '\n';
  // Written plainly, without a flush: a note cut short by a crash costs nothing but itself.
  std::ofstream out(PathFromUtf8(backup.folder) / kChangesFile, std::ios::binary);
  out << note;
  // The record takes the lines only once they are written out; a failure is not reported and
  // leaves `changes` as it was.
  if (out.flush()) backup.changes = std::move(lines);
}

// Of use only for a file that has a copy: an absent entry read from a manifest has an empty name.
std::string CopyPath(const Backup& backup, const BackupFile& file) {
  return Utf8FromPath(PathFromUtf8(backup.folder) / PathFromUtf8(file.name));
}

// The pointer leads into backup.files, so it holds only while that record lives and its list is
// unchanged. Null where no store is listed, as after a manifest that could not be read.
const BackupFile* StoreFileOf(const Backup& backup) {
  for (const BackupFile& file : backup.files) {
    if (file.kind == BackupFile::Kind::kStore) return &file;
  }
  return nullptr;
}

// Throws at the first copy that is missing or differs. It only reads, which is why its failures
// can say that nothing changed.
void CheckBackupWhole(const Backup& backup) {
  for (const BackupFile& file : backup.files) {
    // Without a digest there is nothing to compare: the file was absent, or the manifest is of
    // version 1 or 2.
    if (file.digest.empty()) continue;
    const std::string copy = CopyPath(backup, file);
    std::error_code error;
    if (!fs::exists(PathFromUtf8(copy), error))
      throw Failure("The backup \"" + backup.folder + "\" has lost its copy of \"" +
                    file.originalPath + "\" (\"" + copy + "\" is not there), so it cannot be " +
                    "restored")
          .NothingChanged();
    // The recorded digest also picks the kind to compute, so backups with a SHA-256 can still be
    // compared.
    if (DigestOfFile(copy, file.digest) != file.digest)
      throw Failure("The backup's copy \"" + copy + "\" of \"" + file.originalPath +
                    "\" is damaged: it is not the file that was backed up")
          .NothingChanged();
  }
}

}  // namespace quillmarch
