#include "encoding/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Failure.h"
#include "encoding/ConvertText.h"

#include "TestSupport.h"

namespace quillmarch {
namespace {

using Kind = Utf8Sequence::Kind;

struct SequenceCase {
  std::string name;
  std::string bytes;
  Kind kind;
  std::uint32_t codePoint;  // for a character
  std::size_t length;
  friend void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8SequenceTest : public testing::TestWithParam<SequenceCase> {};

// The first sequence of the text decodes as given; the text is valid UTF-8 only where it is
// that one character.
TEST_P(Utf8SequenceTest, DecodesTheFirstSequence) {
  const SequenceCase& c = GetParam();
  const Utf8Sequence sequence = DecodeUtf8At(c.bytes, 0);
  EXPECT_EQ(sequence.kind, c.kind);
  EXPECT_EQ(sequence.length, c.length);
  if (c.kind == Kind::kCharacter) {
    EXPECT_EQ(sequence.codePoint, c.codePoint);
  }
  const bool valid = c.kind == Kind::kCharacter && c.length == c.bytes.size();
  EXPECT_EQ(IsValidUtf8(c.bytes), valid);
  // Behind ASCII of every length around the eight bytes checked at a time.
  for (std::size_t ascii = 1; ascii <= 17; ++ascii)
    EXPECT_EQ(IsValidUtf8(std::string(ascii, 'a') + c.bytes), valid) << ascii << " ASCII bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8SequenceTest,
    testing::Values(
        SequenceCase{"Ascii", "a", Kind::kCharacter, 'a', 1},
        SequenceCase{"TwoBytes", test::Unhex("d0 9d"), Kind::kCharacter, 0x41D, 2},
        SequenceCase{"ThreeBytes", test::Unhex("e2 82 ac"), Kind::kCharacter, 0x20AC, 3},
        SequenceCase{"FourBytes", test::Unhex("f0 9f 98 80"), Kind::kCharacter, 0x1F600, 4},
        SequenceCase{"HighestCodePoint", test::Unhex("f4 8f bf bf"), Kind::kCharacter, 0x10FFFF, 4},
        SequenceCase{"CharacterThenAStrayByte", test::Unhex("d0 9d 80"), Kind::kCharacter, 0x41D,
                     2},
        SequenceCase{"StrayContinuation", test::Unhex("80"), Kind::kInvalid, 0, 1},
        SequenceCase{"OverlongTwoBytes", test::Unhex("c0 80"), Kind::kInvalid, 0, 1},
        SequenceCase{"OverlongThreeBytes", test::Unhex("e0 80 80"), Kind::kInvalid, 0, 1},
        SequenceCase{"Surrogate", test::Unhex("ed a0 80"), Kind::kInvalid, 0, 1},
        SequenceCase{"AboveTheLastCodePoint", test::Unhex("f4 90 80 80"), Kind::kInvalid, 0, 1},
        SequenceCase{"LeadBeforeAscii", test::Unhex("e2 61 62"), Kind::kInvalid, 0, 1},
        SequenceCase{"CutAtTheEnd", test::Unhex("e2 82"), Kind::kCut, 0, 2}),
    [](const testing::TestParamInfo<SequenceCase>& p) { return p.param.name; });

TEST(Utf8Test, AppendingACodePointGivesItsSequenceBack) {
  for (const std::uint32_t codePoint : {0x41U, 0x7FFU, 0x800U, 0xFFFFU, 0x10000U, 0x10FFFFU}) {
    std::string text;
    AppendUtf8(text, codePoint);
    const Utf8Sequence sequence = DecodeUtf8At(text, 0);
    EXPECT_EQ(sequence.kind, Kind::kCharacter) << codePoint;
    EXPECT_EQ(sequence.codePoint, codePoint);
    EXPECT_EQ(sequence.length, text.size());
  }
}

// UTF-16LE texts converted here give what ConvertText gives, or fail as it fails, wherever the
// ASCII runs converted four units at a time end.
TEST(Utf8Test, Utf16LeConvertsAsConvertTextDoes) {
  const std::vector<std::string> tails = {
      "",
      test::Unhex("e9 00"),                    // é
      test::Unhex("ac 20"),                    // €
      test::Unhex("3d d8 00 de"),              // a surrogate pair
      test::Unhex("3d d8"),                    // a lone high surrogate at the end
      test::Unhex("3d d8 41 00"),              // a lone high surrogate before a letter
      test::Unhex("00 de 41 00"),              // a lone low surrogate
      test::Unhex("3d d8 3d d8 00 de 41 00"),  // two highs, one low
      test::Unhex("41"),                       // an odd last byte
  };
  for (std::size_t ascii = 0; ascii <= 9; ++ascii) {
    for (const std::string& tail : tails) {
      std::string utf16;
      for (std::size_t i = 0; i < ascii; ++i) utf16 += std::string("a\0", 2);
      const std::string text = utf16 + tail + std::string("z\0", 2) + tail;
      std::string expected;
      std::string failure;
      try {
        expected = ConvertText(text, "UTF-16LE", "UTF-8");
      } catch (const Failure& error) {
        failure = error.Message();
      }
      std::string converted = "kept";
      try {
        AppendUtf8OfUtf16Le(text, converted);
        EXPECT_EQ(converted, "kept" + expected) << ascii << " " << test::Hex(tail);
        EXPECT_EQ(failure, "");
      } catch (const Failure& error) {
        EXPECT_EQ(error.Message(), failure) << ascii << " " << test::Hex(tail);
      }
    }
  }
}

// UTF-8 texts converted here give what ConvertText gives, or fail as it fails, wherever the
// ASCII runs converted eight bytes at a time end.
TEST(Utf8Test, Utf8ConvertsToUtf16LeAsConvertTextDoes) {
  const std::vector<std::string> tails = {
      "",
      test::Unhex("c3 a9"),        // é
      test::Unhex("e2 82 ac"),     // €
      test::Unhex("f0 9f 98 80"),  // a character beyond U+FFFF
      test::Unhex("e2 82"),        // cut
      test::Unhex("80"),           // a stray continuation byte
      test::Unhex("c0 80"),        // overlong
      test::Unhex("ed a0 80"),     // a surrogate
  };
  for (std::size_t ascii = 0; ascii <= 17; ++ascii) {
    for (const std::string& tail : tails) {
      for (const std::string& after : {std::string(), std::string("z")}) {
        const std::string text = std::string(ascii, 'a') + tail + after;
        std::string expected;
        std::string failure;
        try {
          expected = ConvertText(text, "UTF-8", "UTF-16LE");
        } catch (const Failure& error) {
          failure = error.Message();
        }
        try {
          EXPECT_EQ(test::Hex(Utf16LeOfUtf8(text)), test::Hex(expected)) << test::Hex(text);
          EXPECT_EQ(failure, "") << test::Hex(text);
        } catch (const Failure& error) {
          EXPECT_EQ(error.Message(), failure) << test::Hex(text);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillmarch
