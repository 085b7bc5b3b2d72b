#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmarch {

// Bytes [begin, end) of a text, to be replaced by `text`; begin == end inserts.
struct Splice {
  std::size_t begin;
  std::size_t end;
  std::string text;
};

// The text with every splice made, built once at its final size; every byte no splice covers
// stays as it was. The splices may come in any order but must not overlap.
std::string Spliced(std::string_view text, std::vector<Splice> splices);
// The same, made in `text` itself (the last splice first, so the others' places hold): a big
// text whose few splices keep its size is never copied.
void SpliceInPlace(std::string& text, std::vector<Splice> splices);

}  // namespace quillmarch
