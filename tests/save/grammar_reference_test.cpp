// The grammar against an independent strict reader, on random texts made of the characters
// where readers differ, and on random damage of a small save.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "GrammarReference.h"

namespace quillmarch {
namespace {

// Pieces the texts are made of: JSON's own, and what lenient readers take (words of
// JavaScript, comments, other white space, single quotes, signs, hexadecimal). No escape
// can form a surrogate (its digits are 0, 1 and e alone), which the reference reader refuses.
const std::vector<std::string> kPieces = {"{",
                                          "}",
                                          "[",
                                          "]",
                                          ",",
                                          ":",
                                          "\"",
                                          "\"a\"",
                                          "\"\\u00e9\"",
                                          "\\",
                                          "u",
                                          "0",
                                          "1",
                                          "9",
                                          "-",
                                          "+",
                                          ".",
                                          "e",
                                          "E",
                                          " ",
                                          "\t",
                                          "\n",
                                          "\r",
                                          "\v",
                                          "\f",
                                          "true",
                                          "false",
                                          "null",
                                          "tru",
                                          "NaN",
                                          "Infinity",
                                          "undefined",
                                          "x",
                                          "'",
                                          "/",
                                          "*",
                                          "//",
                                          "\xC2\xA0",
                                          "\xE2\x80\xA8",
                                          "\xEF\xBB\xBF",
                                          "\xC3\xA9",
                                          std::string(1, '\0'),
                                          "\x01",
                                          "\"\\n\"",
                                          "\\x41",
                                          "\\/",
                                          "0x10",
                                          "01",
                                          "1.",
                                          ".5",
                                          "1e5",
                                          "-0",
                                          "{\"a\":",
                                          "[1,",
                                          "\xFF"};

// Joins 0 to 11 pieces with nothing between them, so tokens can form or break across a seam: "-"
// before "01" gives -01, and "[1," before "]" gives a trailing comma. With no piece drawn the text
// is empty, and the readers have to agree on that too.
std::string RandomText(std::mt19937& random) {
  std::string text;
  const std::size_t pieces = random() % 12;
  for (std::size_t i = 0; i < pieces; ++i) text += kPieces[random() % kPieces.size()];
  return text;
}

// The raw literals join into one line, and their backslashes reach the text as JSON's own escapes.
// It has to stay valid JSON, or the damaged texts would start out broken.
const std::string kSave =
    R"({"version":8,"company":{"name":"Farto Games","cash":-5000.75,"fans":368794,)"
    R"("staff":[{"id":0,"name":"Michael","dF":0.5,"speedF":1.2e-3}],"topics":[{"id":"Business"}],)"
    R"("flags":{"a\/b":true,"n":null,"e":"\u00e9\"\\"}},"gameTime":5099238.113050002})";

// Each of the 1 to 3 damages works on what the one before left. A text can also come back
// unchanged, as when a byte is overwritten with itself.
std::string Damaged(std::mt19937& random) {
  std::string text = kSave;
  const std::size_t damages = 1 + random() % 3;
  for (std::size_t i = 0; i < damages; ++i) {
    // The size is read afresh because damages change it. The + 1 lets the place be the end itself,
    // where an insertion appends, and keeps the divisor above zero.
    const std::size_t at = random() % (text.size() + 1);
    switch (random() % 3) {
      case 0:
        // Takes 1 to 3 bytes, or as many as are left: erase stops at the end of the text.
        if (at < text.size()) text.erase(at, 1 + random() % 3);
        break;
      case 1:
        text.insert(at, kPieces[random() % kPieces.size()]);
        break;
      default:
        // Only the piece's first byte is written, so the length stays. A piece such as \xC3\xA9
        // can leave 0xC3 without its second byte, which is broken UTF-8. At the end of the text
        // there is no byte to overwrite, hence the test.
        if (at < text.size()) text[at] = kPieces[random() % kPieces.size()][0];
    }
  }
  return text;
}

TEST(GrammarReference, AgreesOnRandomTexts) {
  // mt19937 gives the same numbers for a seed on every platform, and the draws use % instead of a
  // library distribution, whose results may differ; so a failing text comes back on the next run.
  std::mt19937 random(20261218);
  for (int i = 0; i < 30000; ++i) {
    const std::string text = RandomText(random);
    ASSERT_EQ(grammar_reference::Disagreement(text), "") << testing::PrintToString(text);
  }
}

TEST(GrammarReference, AgreesOnDamagedSaves) {
  ASSERT_EQ(grammar_reference::Disagreement(kSave), "");
  std::mt19937 random(1812);
  int refused = 0;
  for (int i = 0; i < 30000; ++i) {
    const std::string text = Damaged(random);
    ASSERT_EQ(grammar_reference::Disagreement(text), "") << testing::PrintToString(text);
    // Counted by the reference reader, so the two bounds below judge the damage and not the
    // grammar under test.
    refused += grammar_reference::ReferenceTakes(text) ? 0 : 1;
  }
  // The damage is real: most damaged saves are refused, some are still JSON.
  EXPECT_GT(refused, 10000);
  EXPECT_LT(refused, 30000);
}

}  // namespace
}  // namespace quillmarch
