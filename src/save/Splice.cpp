/*
 * Replaces byte ranges of a text, either building a new string front to back or changing the
 * string itself back to front.
 */
#include "save/Splice.h"

#include <algorithm>

namespace quillmarch {

std::string Spliced(std::string_view text, std::vector<Splice> splices) {
  std::sort(splices.begin(), splices.end(),
            [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
  std::size_t size = text.size();
  for (const Splice& splice : splices)
    size = size - (splice.end - splice.begin) + splice.text.size();
  std::string edited;
  edited.reserve(size);
  std::size_t copied = 0;
  for (const Splice& splice : splices) {
    // `copied` is where the previous splice ended; with an overlap the unsigned length would wrap
    // round and append the whole rest of the text.
    edited.append(text.substr(copied, splice.begin - copied));
    edited += splice.text;
    copied = splice.end;
  }
  edited.append(text.substr(copied));
  return edited;
}

void SpliceInPlace(std::string& text, std::vector<Splice> splices) {
  std::sort(splices.begin(), splices.end(),
            [](const Splice& a, const Splice& b) { return a.begin > b.begin; });
  for (const Splice& splice : splices)
    text.replace(splice.begin, splice.end - splice.begin, splice.text);
}

}  // namespace quillmarch
