// The grammar JSON.parse reads: every text the game's load refuses is refused here with its
// place, in both of the save's encodings; everything JSON.parse takes is taken.
#include <gtest/gtest.h>

#include <string>

#include "encoding/Utf8.h"
#include "save/JsonGrammar.h"

namespace quillmarch {
namespace {

// One text to refuse and the fault expected. The name becomes part of the test's name, so it has
// to be unique and made of letters and digits.
struct Refused {
  const char* name;
  std::string text;
  std::string what;  // the start of the fault's words
  // Compared whole, unlike the words; empty where no member or element is current.
  std::string path;
};

class RefusedText : public testing::TestWithParam<Refused> {};

// Runs the text through both encodings and expects the same words and path, so a fault's place
// cannot depend on how the characters are stored.
TEST_P(RefusedText, IsRefusedWithItsPlaceInBothEncodings) {
  const Refused& refused = GetParam();
  for (const TextEncoding encoding : {TextEncoding::kUtf8, TextEncoding::kUtf16Le}) {
    const std::string bytes = Encoded(refused.text, encoding);
    const JsonGrammarVerdict verdict = CheckJsonGrammar({bytes, encoding});
    ASSERT_TRUE(verdict.fault.has_value()) << refused.text;
    EXPECT_TRUE(verdict.fault->what.starts_with(refused.what))
        << refused.text << " -> " << verdict.fault->what;
    EXPECT_EQ(verdict.fault->path, refused.path) << refused.text;
  }
}

// Built by length: a literal "\0" converted to a string stops at its NUL and comes out empty.
const std::string kNul(1, '\0');

// The paths tell which value is current when the fault is met. In [1,\f2] the comma has already
// moved on to element 1, hence /1, while the trailing comma in "log" belongs to the array itself,
// not to an element 2. After a comma in an object no member is current until its name is read, so
// the vertical tab has an empty path. A name holding / turns the whole path into a pointer: a/b,
// c, 1, d becomes /a~1b/c/1/d.
INSTANTIATE_TEST_SUITE_P(
    JsonGrammar, RefusedText,
    testing::Values(
        Refused{"NaN", R"({"company":{"cash":NaN}})", "the word \"NaN\"", "company.cash"},
        Refused{"Infinity", R"({"cash":Infinity})", "the word \"Infinity\"", "cash"},
        Refused{"MinusInfinity", R"({"cash":-Infinity})", "a minus sign without", "cash"},
        Refused{"CapitalTrue", R"({"a":True})", "the word \"True\"", "a"},
        Refused{"CutTrue", R"({"a":tru})", "the cut word \"tru\"", "a"},
        Refused{"Undefined", R"({"a":undefined})", "the word \"undefined\"", "a"},
        Refused{"TrailingCommaInArray", R"({"log":[{"a":1},{"b":2},]})", "a trailing comma", "log"},
        Refused{"TrailingCommaInObject", R"({"log":[{"a":1,}]})", "a trailing comma", "log[0]"},
        Refused{"LeadingZero", R"({"cash":0110267383.7})", "a number with a leading zero", "cash"},
        Refused{"PlusSign", R"({"cash":+5})", "a number with a plus sign", "cash"},
        Refused{"FullStopLast", R"({"fans":368794.})", "a number with no digit after", "fans"},
        Refused{"FullStopFirst", R"({"a":.5})", "a number without a digit before", "a"},
        Refused{"Hex", R"({"a":0x10})", "\"x\" inside a number", "a"},
        Refused{"NoExponentDigit", R"({"a":1e})", "a number with no digit in its exponent", "a"},
        Refused{"EscapeX", R"({"name":"\x41"})", "the escape \\x", "name"},
        Refused{"ShortUnicodeEscape", R"({"name":"\u12"})", "the escape \\u without", "name"},
        Refused{"RawTab", "{\"name\":\"a\tb\"}", "a tab (U+0009) inside a text", "name"},
        Refused{"RawNul", "{\"name\":\"a" + kNul + "b\"}", "a NUL character (U+0000) inside",
                "name"},
        Refused{"RawLineBreak", "{\"name\":\"a\nb\"}", "a line break (U+000A) inside", "name"},
        Refused{"TextAfter", R"({"a":1}x)", "\"x\" after the end of the value", ""},
        Refused{"SecondObject", R"({"a":1}{"b":2})", "\"{\" after the end", ""},
        Refused{"TrailingNuls", "{\"a\":1}" + kNul + kNul, "a NUL character (U+0000) after", ""},
        Refused{"NoBreakSpace", "{\"a\":\u00a01}", "a no-break space (U+00A0), which JSON does not",
                "a"},
        Refused{"VerticalTab", "{\"a\":1,\v\"b\":2}", "a vertical tab (U+000B)", ""},
        Refused{"FormFeed", "[1,\f2]", "a form feed (U+000C)", "/1"},
        Refused{"LineSeparator", "[1,\u20282]", "a line separator (U+2028)", "/1"},
        Refused{"ByteOrderMarkBetween", "[1,\ufeff2]", "a byte-order mark (U+FEFF)", "/1"},
        Refused{"ByteOrderMarkFirst", "\ufeff{}", "a byte-order mark (U+FEFF)", ""},
        Refused{"SingleQuotes", R"({"a":'x'})", "a single quotation mark", "a"},
        Refused{"UnquotedName", R"({"a":{b:1}})", "a member's name without quotation marks", "a"},
        Refused{"LineComment", "{\"a\":1 // note\n}", "a comment", "a"},
        Refused{"BlockComment", "[/* x */ 1]", "a comment", "/0"},
        Refused{"CutShort", R"({"a":[1,2)", "the text ends too early", "a[1]"},
        Refused{"CutInString", R"({"a":"xy)", "the text ends too early", "a"},
        Refused{"MissingColon", R"({"a" 1})", "a missing colon", "a"},
        Refused{"MissingComma", R"({"a":1 "b":2})", "a missing comma", "a"},
        Refused{"WrongBracket", R"({"a":[1}})", "\"}\" where \"]\" should close", "a[0]"},
        Refused{"Empty", "", "no text at all", ""},
        Refused{"SpaceAlone", " \n", "white space alone", ""},
        Refused{"OddName", R"({"a\/b":{"c":[0,{"d":NaN}]}})", "the word", "/a~1b/c/1/d"}),
    [](const testing::TestParamInfo<Refused>& param) { return std::string(param.param.name); });

// The other side of the refusals: forms a stricter reader might turn down, such as -0, a bare 0 as
// the whole text, a repeated name and a lone surrogate written as an escape.
TEST(JsonGrammar, TakesWhatJsonParseTakes) {
  for (const std::string& text :
       {std::string(R"({"a":[1,-0,0.5,-2.5E+3,1e-7,true,false,null,"x\u00e9\n\/\"",{}],"b":{}})"),
        std::string(" \t\r\n[ 1 , 2 ]\n"), std::string(R"("\ud800 alone, as an escape")"),
        std::string("\"ü 🎮\""), std::string(R"({"a":1,"a":2})"), std::string("0"),
        std::string("[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
                    "]]]]]]]]")}) {
    for (const TextEncoding encoding : {TextEncoding::kUtf8, TextEncoding::kUtf16Le}) {
      const std::string bytes = Encoded(text, encoding);
      const JsonGrammarVerdict verdict = CheckJsonGrammar({bytes, encoding});
      // The message reads fault->what only when the check fails, and then there is a fault to
      // read.
      EXPECT_FALSE(verdict.fault.has_value()) << text << ": " << verdict.fault->what;
    }
  }
}

// A lone surrogate is a character of a JavaScript string: JSON.parse takes it.
TEST(JsonGrammar, TakesALoneSurrogateInUtf16) {
  // Put together unit by unit, since UTF-8 has no form for a lone surrogate.
  std::string bytes;
  // 0xD83C is followed by x and 0xDFAE stands alone in its string, so neither can pair up. Each
  // unit goes in low byte first: 0xD83C as 3C D8.
  for (const char16_t unit :
       {u'[', u'"', char16_t{0xD83C}, u'x', u'"', u',', u'"', char16_t{0xDFAE}, u'"', u']'})
    bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  EXPECT_FALSE(CheckJsonGrammar({bytes, TextEncoding::kUtf16Le}).fault.has_value());
}

TEST(JsonGrammar, NamesLineAndColumnAndRefusesBadUtf8) {
  const JsonGrammarVerdict verdict =
      CheckJsonGrammar({"{\n  \"é\": [1,\n    2,]\n}", TextEncoding::kUtf8});
  ASSERT_TRUE(verdict.fault.has_value());
  EXPECT_EQ(verdict.fault->line, 3U);
  EXPECT_EQ(verdict.fault->column, 7U);
  EXPECT_EQ(FaultText(*verdict.fault), "a trailing comma at line 3, column 7 (/é)");

  // 0xFF occurs in no UTF-8 text, so it is refused even inside a string.
  const JsonGrammarVerdict bad = CheckJsonGrammar({"[\"a\xff\"]", TextEncoding::kUtf8});
  ASSERT_TRUE(bad.fault.has_value());
  EXPECT_EQ(bad.fault->what, "bytes that are no UTF-8 text");
  // Three bytes are one and a half UTF-16 units. The length is given because the text holds a NUL.
  EXPECT_TRUE(CheckJsonGrammar({std::string("\"a\0", 3), TextEncoding::kUtf16Le}).fault);
}

TEST(JsonGrammar, TellsCompactText) {
  // White space around the whole value and the space inside "b c" do not count against
  // compactness; the one after a colon in the next text does.
  EXPECT_TRUE(CheckJsonGrammar({R"( {"a":[1,"b c"]} )", TextEncoding::kUtf8}).compact);
  EXPECT_FALSE(CheckJsonGrammar({R"({"a": [1,"b c"]})", TextEncoding::kUtf8}).compact);
}

// However deep a damaged text nests, the walk keeps its place on the heap.
TEST(JsonGrammar, WalksDeepNestingWithoutRecursion) {
  // One call per level would need 200,000 frames, more than an ordinary stack holds.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_FALSE(CheckJsonGrammar({deep, TextEncoding::kUtf8}).fault.has_value());
  const JsonGrammarVerdict cut = CheckJsonGrammar({std::string(200000, '{'), TextEncoding::kUtf8});
  ASSERT_TRUE(cut.fault.has_value());
}

}  // namespace
}  // namespace quillmarch
