#include "encoding/Utf8.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_EQ(IsValidUtf8(c.bytes), c.kind == Kind::kCharacter && c.length == c.bytes.size());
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

}  // namespace
}  // namespace quillmarch
