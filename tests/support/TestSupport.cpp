/*
 * Sets up what tests work on: throwaway folders, save stores and texts in known forms. A test
 * makes a TempDir first and keeps it while it uses the files below it. Both store helpers ask
 * SharedStorePath for the fixture; without it CopyOfSharedStore gives none, while PlantStore
 * writes a store of its own from a text passed through Loadable and then Utf16.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <random>

#include "encoding/ConvertText.h"

namespace quillmarch::test {

TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "quillmarch-test-%08x", random());
    path_ = std::filesystem::temp_directory_path() / name;
    // create_directory gives false for a name already taken, so the loop ends only on a folder
    // this object made and may later remove whole.
    if (std::filesystem::create_directory(path_)) break;
    if (attempt > 100) throw std::runtime_error("no new temporary folder");
  }
  // Others may enter, so a test can look at the files without root's rights.
  std::filesystem::permissions(
      path_, std::filesystem::perms::others_exec | std::filesystem::perms::others_read,
      std::filesystem::perm_options::add);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code form, as an exception leaving a destructor ends the program. A symbolic link in
  // the folder is removed, its target kept.
  std::filesystem::remove_all(path_, ignored);
}

std::string Utf16(std::string_view utf8) { return ConvertText(utf8, "UTF-8", "UTF-16LE"); }

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

std::string Unhex(std::string_view hex) {
  std::string bytes;
  // Spaces between pairs are optional: "0a ff" and "0aff" both give the bytes 0x0A 0xFF. The bound
  // keeps a whole pair in reach of substr.
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return bytes;
}

std::optional<std::string> SharedStorePath() {
  const std::filesystem::path path = std::filesystem::path(QUILLMARCH_SOURCE_DIR) / ".." /
                                     "shared" / "fixtures" / "steam-save.localstorage";
  if (!std::filesystem::exists(path)) return std::nullopt;
  return path.string();
}

std::optional<std::string> CopyOfSharedStore(const TempDir& dir) {
  const std::optional<std::string> shared = SharedStorePath();
  if (!shared) return std::nullopt;
  const std::string copy = dir.File("steam-save.localstorage");
  // Throws if the name is taken, so a folder takes one such copy. The fixture's mode comes along,
  // and a read-only one would refuse the test's writes but for the next step.
  std::filesystem::copy_file(*shared, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  return copy;
}

Environment HomeAt(const std::filesystem::path& home) {
  std::filesystem::create_directories(home);
  Environment environment;
  environment.system = HostSystem::kLinux;
  environment.variables["HOME"] = home.string();
  return environment;
}

void PlantStore(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  if (const std::optional<std::string> shared = SharedStorePath()) {
    std::filesystem::copy_file(*shared, path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return;
  }
  // A save the game loads, as the game's own store holds.
  CreateStore(path.string(),
              {{"slot_1",
                Utf16(Loadable(R"({"company":{"name":"Farto Games","cash":110267383.736875}})"))}});
}

std::string Slashed(std::string text) {
  if constexpr (std::filesystem::path::preferred_separator == '\\')
    std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::vector<std::string> Slashed(std::vector<std::string> texts) {
  for (std::string& text : texts) text = Slashed(std::move(text));
  return texts;
}

std::optional<std::string> Slashed(std::optional<std::string> text) {
  if (text) text = Slashed(std::move(*text));
  return text;
}

bool TryFolderLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::error_code error;
  std::filesystem::create_directory_symlink(target, link, error);
  if (error) std::cout << "[   NOTE   ] no symbolic link here: " << error.message() << '\n';
  return !error;
}

std::string Loadable(std::string_view save) {
  std::string text(save);
  const std::size_t company = text.find(R"("company":{)");
  // EXPECT and not ASSERT, which returns no value and cannot stand in a function that gives a
  // string. The return below is needed too: npos + 11 would wrap round to 10.
  EXPECT_NE(company, std::string::npos) << save;
  if (company == std::string::npos) return text;
  // 11 is the length of "company":{ with its quotes, so this is the place after the brace. In
  // {"company":{}} it is 12, where '}' stands and the lists must end without a comma.
  const std::size_t members = company + 11;
  text.insert(members, std::string(R"("notifications":[],"activeNotifications":[],)"
                                   R"("licencedPlatforms":[],"availablePlatforms":[],"staff":[],)"
                                   R"("topics":[],"availableResearch":[],"researchCompleted":[],)"
                                   R"("engines":[],"engineParts":[],"features":[])") +
                           (text[members] == '}' ? "" : ","));
  // The last '}' closes the outer object, which already holds "company", so the new member can
  // start with a comma.
  if (text.find(R"("version":)") == std::string::npos)
    text.insert(text.find_last_of('}'), R"(,"version":8)");
  return text;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

}  // namespace quillmarch::test
