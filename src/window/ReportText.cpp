#include "window/ReportText.h"

namespace quillmarch::window {

std::string OfflineTipOf(const StoreSearch& search) {
  if (!search.found) return "No Game Dev Tycoon save store found on this computer";
  std::string tip = "The game's store: " + search.found->storePath;
  if (search.found->cloudFolder) tip += "\nIts Steam Cloud folder: " + *search.found->cloudFolder;
  return tip;
}

namespace {

constexpr std::size_t kLongestWord = 100;

std::string CutWord(std::string_view word) {
  // A file's path is never cut: the player needs it whole (a backup's folder, to find it), and
  // a path is as long as the system allows, no more.
  if (word.size() <= kLongestWord || word.find_first_of("/\\") != std::string_view::npos)
    return std::string(word);
  // Cut at UTF-8 character starts only.
  std::size_t head = 60;
  while (head > 0 && (static_cast<unsigned char>(word[head]) & 0xC0) == 0x80) --head;
  std::size_t tail = word.size() - 30;
  while (tail < word.size() && (static_cast<unsigned char>(word[tail]) & 0xC0) == 0x80) ++tail;
  return std::string(word.substr(0, head)) + "\xE2\x80\xA6" + std::string(word.substr(tail));
}

}  // namespace

std::string WithLongWordsCut(std::string_view text) {
  std::string cut;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != ' ' && text[at] != '\n') continue;
    cut += CutWord(text.substr(start, at - start));
    if (at < text.size()) cut += text[at];
    start = at + 1;
  }
  return cut;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return WithLongWordsCut(text);
}

void AddCloudNote(const CommandTarget& target, std::vector<std::string>& details) {
  if (target.source == SourceChoice::kMyPath && target.location.cloudNote)
    details.push_back(*target.location.cloudNote);
}

}  // namespace quillmarch::window
