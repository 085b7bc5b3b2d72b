/*
 * Checks ConvertText between UTF-8, UTF-16LE and Windows-1251, byte for byte. A table of cases
 * gives the input, both encoding names and either the expected bytes or the message of the
 * failure; one parameterized test runs them all. A separate test sends a long mixed text there and
 * back, shifted by a few bytes each time, to catch a converter that loses its place where one
 * piece of input ends and the next begins.
 */
#include "encoding/ConvertText.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace quillmarch {
namespace {

using test::Hex;
using test::Unhex;

using test::Repeat;

struct ConversionCase {
  std::string name;
  std::string input;
  const char* from;
  const char* to;
  std::string expected;  // the bytes, or the failure's message when `fails`
  bool fails = false;
  // Keeps GoogleTest from dumping the raw input, which runs to thousands of bytes in some cases.
  friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class ConvertTextTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertTextTest, GivesTheExpectedBytesOrMessage) {
  const ConversionCase& c = GetParam();
  if (c.fails) {
    EXPECT_EQ(test::FailureOf([&] { ConvertText(c.input, c.from, c.to); }), c.expected);
  } else {
    // Compared as hex so that zero bytes and unprintable ones can be read in a failure message.
    EXPECT_EQ(Hex(ConvertText(c.input, c.from, c.to)), Hex(c.expected));
  }
}

const std::string kIncomplete = "incomplete character or shift sequence";

// What the target cannot hold is dropped without an error, but text that ends inside a character
// fails. The border cases put a character across byte 4096: after 4094 letters the euro sign has
// two bytes before it and one after, and 2047 units of two bytes leave room for just the first
// half of the surrogate pair. The case names become test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertTextTest,
    testing::Values(
        ConversionCase{"Empty", "", "UTF-16LE", "UTF-8", ""},
        ConversionCase{"CyrillicTo1251", Unhex("21 04 3b 04 3e 04 42 04"), "UTF-16LE",
                       "Windows-1251", Unhex("d1 eb ee f2")},
        ConversionCase{"CyrillicFrom1251", Unhex("d1 eb ee f2"), "Windows-1251", "UTF-16LE",
                       Unhex("21 04 3b 04 3e 04 42 04")},
        ConversionCase{"LetterThat1251LacksIsDropped", Unhex("61 00 e9 00 62 00"), "UTF-16LE",
                       "Windows-1251", "ab"},
        ConversionCase{"CharacterOutsideTheBmpIsDroppedWhole", Unhex("61 00 3d d8 00 de 62 00"),
                       "UTF-16LE", "Windows-1251", "ab"},
        ConversionCase{"UnpairedSurrogatesAreDropped", Unhex("61 00 00 dc 62 00 00 d8 63 00"),
                       "UTF-16LE", "UTF-8", "abc"},
        ConversionCase{"Byte98HasNoCharacter", Unhex("61 98 62"), "Windows-1251", "UTF-16LE",
                       Unhex("61 00 62 00")},
        ConversionCase{"ZeroUnitGoesOn", Unhex("61 00 00 00 62 00"), "UTF-16LE", "Windows-1251",
                       Unhex("61 00 62")},
        ConversionCase{"ZeroByteGoesOn", Unhex("61 00 62"), "Windows-1251", "UTF-16LE",
                       Unhex("61 00 00 00 62 00")},
        ConversionCase{"EuroSignCutByThePieceBorder", Repeat("a", 4094) + "\xe2\x82\xac", "UTF-8",
                       "UTF-16LE", Repeat(Unhex("61 00"), 4094) + Unhex("ac 20")},
        ConversionCase{"SurrogatePairCutByThePieceBorder",
                       Repeat(Unhex("61 00"), 2047) + Unhex("3d d8 00 de"), "UTF-16LE", "UTF-8",
                       Repeat("a", 2047) + "\xf0\x9f\x98\x80"},
        ConversionCase{"ResultOverOneOutputPiece", Repeat("\xc0", 3000), "Windows-1251", "UTF-16LE",
                       Repeat(Unhex("10 04"), 3000)},
        ConversionCase{"OddFinalByte", Unhex("61 00 62"), "UTF-16LE", "UTF-8", kIncomplete, true},
        ConversionCase{"OneByte", Unhex("61"), "UTF-16LE", "Windows-1251", kIncomplete, true},
        ConversionCase{"FinalLoneHighSurrogate", Unhex("61 00 3d d8"), "UTF-16LE", "UTF-8",
                       kIncomplete, true},
        ConversionCase{"OddByteAfterManyPieces", Repeat(Unhex("61 00"), 5000) + "x", "UTF-16LE",
                       "UTF-8", kIncomplete, true},
        ConversionCase{"UnknownSourceName", "abc", "NO-SUCH-ENCODING", "UTF-8", "internal error",
                       true},
        ConversionCase{"UnknownTargetName", "abc", "UTF-8", "NO-SUCH-ENCODING", "internal error",
                       true},
        ConversionCase{"UnknownNameWithEmptyText", "", "NO-SUCH-ENCODING", "UTF-8",
                       "internal error", true}),
    [](const testing::TestParamInfo<ConversionCase>& p) { return p.param.name; });

TEST(ConvertText, AnyPieceSplitGivesTheSameBytesAsOnePiece) {
  // Mixed widths, so that piece borders fall inside characters of every length.
  const std::string text = Repeat("a\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80", 1500);
  const std::string utf16 = ConvertText(text, "UTF-8", "UTF-16LE");
  // Each repeat is four characters of 1, 2, 3 and 4 bytes in UTF-8. They take 1, 1, 1 and 2 units
  // of two bytes in UTF-16, so 1500 repeats give 15000 bytes.
  EXPECT_EQ(utf16.size(), 1500U * 2U * (1 + 1 + 1 + 2));
  EXPECT_EQ(ConvertText(utf16, "UTF-16LE", "UTF-8"), text);
  // A repeat is 10 bytes long, so each shift moves a fixed border to another place in it. Byte
  // 4096 is the first byte of the four-byte character when nothing is added, and the last byte of
  // the euro sign after a shift of 1.
  for (std::size_t offset = 1; offset < 4; ++offset) {
    const std::string shifted = std::string(offset, 'x') + text;
    EXPECT_EQ(ConvertText(ConvertText(shifted, "UTF-8", "UTF-16LE"), "UTF-16LE", "UTF-8"), shifted)
        << "offset " << offset;
  }
}

}  // namespace
}  // namespace quillmarch
