/*
 * Checks how the editable values of a save are found, shown and written back, and the JSON, number
 * and hash helpers beside that work. ScanFields reads one value per field from fixed paths under
 * company, and EditFields takes new box texts, replaces the values that differ and leaves the
 * surrounding bytes as they were. Both are run on UTF-8 and on UTF-16LE, which have to give the
 * same answers. The remaining tests pin the number form, the strict JSON check, compacting,
 * digests and string escapes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TestSupport.h"
#include "common/Sha256.h"
#include "encoding/Utf8.h"
#include "save/Json.h"
#include "save/SaveText.h"

namespace quillmarch {
namespace {

// Positions in the arrays of values and edits and in kSaveFields. The tests that fill FieldEdits
// or FieldValues by position depend on this order: cash, name, fans, research points, speedF,
// researchF.
enum Field : std::size_t { kCash, kName, kFans, kResearchPoints, kSpeedF, kResearchF };

struct ScanCase {
  std::string name;
  std::string text;
  Field field;
  std::optional<std::string> expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name. The suite has
  // no name generator, so its tests are numbered, and this is what tells a failing one apart.
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
};

class ScanFieldsTest : public testing::TestWithParam<ScanCase> {};

// One expected value, in UTF-8, serves both encodings, so a value found in UTF-16 has to come back
// converted. The temporary UTF-16 text lives until the end of the whole comparison.
TEST_P(ScanFieldsTest, FindsTheValueTheBoxShows) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(ScanFields({c.text, TextEncoding::kUtf8})[c.field], c.expected);
  EXPECT_EQ(ScanFields({test::Utf16(c.text), TextEncoding::kUtf16Le})[c.field], c.expected);
}

using test::Repeat;

// A value counts only at its own path, and the last of a repeated member wins, as with JSON.parse:
// cash 1 and then 3 shows 3. A name is shown decoded, with U+FFFD for a lone surrogate, but a
// value of another scalar type is shown as written, so the text "5" under cash keeps its quotes.
// Objects show nothing. Where a literal is split before a letter, as in \xbd and then b, the split
// keeps that letter from being read as a further hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFieldsTest,
    testing::Values(
        ScanCase{"Number", R"({"company":{"cash":110267383.736875,"fans":5}})", kCash,
                 "110267383.736875"},
        ScanCase{"AbsentMember", R"({"company":{"fans":5}})", kCash, std::nullopt},
        ScanCase{"MemberInOtherCaseDoesNotCount", R"({"company":{"CASH":5,"Cash":6}})", kCash,
                 std::nullopt},
        ScanCase{"LastOfARepeatedMemberCounts", R"({"company":{"cash":1,"x":2,"cash":3}})", kCash,
                 "3"},
        ScanCase{"LastOfARepeatedCompanyCounts", R"({"company":{"cash":1},"company":{"cash":2}})",
                 kCash, "2"},
        ScanCase{"FactorsAreTheFoundersOwn",
                 R"({"company":{"staff":[{"speedF":0.6},{"speedF":0.9}]}})", kSpeedF, "0.6"},
        ScanCase{"FactorsOutsideTheStaffDoNotCount",
                 R"({"company":{"speedF":1,"staff":[{"name":"A"}]}})", kSpeedF, std::nullopt},
        ScanCase{
            "CompanyNameNotTheProjectName",
            R"({"currentRnDProject":{"name":"License Game Engines"},"company":{"name":"Farto Games"}})",
            kName, "Farto Games"},
        ScanCase{"NoCompanyNoValues", R"({"name":"Lone Save"})", kName, std::nullopt},
        ScanCase{"MembersOutsideTheCompanyDoNotCount",
                 R"({"fans":1,"company":{"x":{"fans":2}},"y":{"fans":3}})", kFans, std::nullopt},
        ScanCase{"NamePassesEscapedQuotes", R"({"company":{"name":"The \"Best\" Co","x":1}})",
                 kName, "The \"Best\" Co"},
        ScanCase{"NameEscapesAreDecoded",
                 R"({"company":{"name":"a\\b\/c\n\t\u00f1\ud83d\ude00\u0416"}})", kName,
                 "a\\b/c\n\t\xc3\xb1\xf0\x9f\x98\x80\xd0\x96"},
        ScanCase{"LoneSurrogateEscapeShowsAsReplacement", R"({"company":{"name":"a\ud800b"}})",
                 kName,
                 "a\xef\xbf\xbd"
                 "b"},
        ScanCase{"LongValuesAreShownWhole",
                 "{\"company\":{\"name\":\"" + Repeat("n", 100) + "\",\"cash\":" + Repeat("1", 80) +
                     "}}",
                 kCash, Repeat("1", 80)},
        ScanCase{"EscapedQuoteOpensNoMember", R"({"company":{"a\"fans":1,"fans":2}})", kFans, "2"},
        ScanCase{"WhiteSpaceAndLineEndsAnywhere",
                 "{\r\n \"company\" : {\r\n  \"x\" : [ 1 ] ,\r\n  \"fans\" :\t5\r\n }\r\n}", kFans,
                 "5"},
        ScanCase{"NameThatIsNoTextShowsAsWritten",
                 R"({"company":{"name":null,"x":{"name":"Sub"}}})", kName, "null"},
        ScanCase{"NumberThatIsATextShowsAsWritten", R"({"company":{"cash":"5"}})", kCash, "\"5\""},
        ScanCase{"ObjectShowsNothing", R"({"company":{"cash":{"a":1}}})", kCash, std::nullopt},
        // The game refuses such a save whole; the editor shows no value from it either.
        ScanCase{"SaveCutShortShowsNothing", R"({"company":{"fans":5,"cash":1)", kFans,
                 std::nullopt}));

// The box is what the user would leave in the field, unescaped; expected is the whole save
// afterwards, so a stray change elsewhere fails the case too.
struct ReplaceCase {
  std::string name;
  std::string text;
  Field field;
  std::string box;
  std::string expected;
  friend void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }
};

class EditFieldsTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(EditFieldsTest, ChangesOnlyTheValueAtTheFieldsPath) {
  const ReplaceCase& c = GetParam();
  FieldEdits edits;
  edits[c.field] = c.box;
  // bytes may be empty, and the original text then stands for the result. Cases that must change
  // nothing are thereby checked like the others.
  EXPECT_EQ(EditFields({c.text, TextEncoding::kUtf8}, edits).bytes.value_or(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditFieldsTest,
    testing::Values(
        ReplaceCase{"Number", R"({"company":{"cash":70000,"fans":5}})", kCash, "999",
                    R"({"company":{"cash":999,"fans":5}})"},
        ReplaceCase{"OnlyTheFoundersFactor",
                    R"({"company":{"staff":[{"speedF":0.5},{"speedF":0.5}]}})", kSpeedF, "0.9",
                    R"({"company":{"staff":[{"speedF":0.9},{"speedF":0.5}]}})"},
        ReplaceCase{"TheLastOfARepeatedMember", R"({"company":{"fans":5,"fans":5}})", kFans, "6",
                    R"({"company":{"fans":5,"fans":6}})"},
        ReplaceCase{"OtherRecordsAreLeft", R"({"fans":5,"company":{"fans":5,"x":{"fans":5}}})",
                    kFans, "6", R"({"fans":5,"company":{"fans":6,"x":{"fans":5}}})"},
        ReplaceCase{"AbsentMemberIsNotMade", R"({"company":{"fans":5}})", kCash, "1",
                    R"({"company":{"fans":5}})"},
        ReplaceCase{"UnchangedBoxLeavesTheTextAlone", R"({"company":{"fans":5e0}})", kFans, "5e0",
                    R"({"company":{"fans":5e0}})"},
        ReplaceCase{"UnchangedNameKeepsItsOwnEscapes", R"({"company":{"name":"\u00f1a"}})", kName,
                    "\xc3\xb1"
                    "a",
                    R"({"company":{"name":"\u00f1a"}})"},
        ReplaceCase{"NameIsWrittenEscaped", R"({"company":{"name":"Old","n":{"name":"Old"}}})",
                    kName, "A \"B\" \\ \n\x01/\xc3\x91",
                    R"({"company":{"name":"A \"B\" \\ \n\u0001/)"
                    "\xc3\x91"
                    R"(","n":{"name":"Old"}}})"},
        ReplaceCase{"WhiteSpaceAroundIsKept", "{\r\n\"company\" : {\"fans\" :  5 ,\r\n\"x\":1}}",
                    kFans, "6", "{\r\n\"company\" : {\"fans\" :  6 ,\r\n\"x\":1}}"}));

TEST(JsonNumber, AcceptsJsonNumbersOnly) {
  for (const char* good :
       {"0", "-0", "7", "110267383.736875", "0.7500000000000001", "1e5", "-1.5E-7", "2e+10"}) {
    EXPECT_NO_THROW(CheckJsonNumber(kSaveFields[kCash], good)) << good;
  }
  for (const char* bad :
       {"", "-", "01", "1.", ".5", "12a", "+1", "1e", "0x10", " 1", "1 ", "NaN", "1,5"}) {
    // The message names the field by its label and quotes the refused text, so white space at
    // either end stays visible.
    EXPECT_EQ(test::FailureOf([&] { CheckJsonNumber(kSaveFields[kResearchPoints], bad); }),
              std::string("Not a number for research points: \"") + bad + "\"")
        << bad;
  }
}

struct NumberFormCase {
  double value;
  std::string text;
};

class JsNumberTextTest : public testing::TestWithParam<NumberFormCase> {};

// As JavaScript's Number.prototype.toString, which JSON.stringify uses.
TEST_P(JsNumberTextTest, AsTheGamesJavaScriptWritesIt) {
  EXPECT_EQ(JsNumberText(GetParam().value), GetParam().text);
  // The way back is compared exactly, without a tolerance: the text must carry enough digits to
  // give the same double again.
  EXPECT_EQ(JsonNumberValue(GetParam().text), GetParam().value);
}

// The cases sit on both sides of the points where the form changes: 1e20 is written out in full
// and 1e21 with an exponent, 0.000001 plainly and 1e-7 with an exponent. The sum 0.1 + 0.2 needs
// 17 significant digits, and the last two are the largest and the smallest positive double.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsNumberTextTest,
    testing::Values(NumberFormCase{0, "0"}, NumberFormCase{100000, "100000"},
                    NumberFormCase{-70000, "-70000"}, NumberFormCase{1.5, "1.5"},
                    NumberFormCase{110267383.736875, "110267383.736875"},
                    NumberFormCase{0.1 + 0.2, "0.30000000000000004"},
                    NumberFormCase{1e20, "100000000000000000000"}, NumberFormCase{1e21, "1e+21"},
                    NumberFormCase{1.5e300, "1.5e+300"}, NumberFormCase{0.000001, "0.000001"},
                    NumberFormCase{1.25e-6, "0.00000125"}, NumberFormCase{1e-7, "1e-7"},
                    NumberFormCase{-2.5e-8, "-2.5e-8"},
                    NumberFormCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                    NumberFormCase{5e-324, "5e-324"}));

// Numbers are compared by value and written in the game's form, not as typed: 1e5 for cash becomes
// 100000, while 1.0e5 for fans equals the 100000 already there and is not listed as a change.
TEST(EditFields, NumbersAreWrittenAsTheGameWritesThem) {
  const std::string save = R"({"company":{"name":"A","cash":7,"fans":100000}})";
  FieldEdits edits;
  edits[kCashField] = "1e5";
  edits[kFansField] = "1.0e5";  // the value the save holds already: nothing to change
  const EditedText edited = EditFields({save, TextEncoding::kUtf8}, edits);
  ASSERT_TRUE(edited.bytes);
  EXPECT_EQ(*edited.bytes, R"({"company":{"name":"A","cash":100000,"fans":100000}})");
  ASSERT_EQ(edited.changes.size(), 1U);
  EXPECT_EQ(edited.changes[0].newValue, "100000");
}

// What a backup's copies are checked with: JSON as JSON.parse takes it, nothing more.
TEST(IsJsonText, TakesJsonOnly) {
  for (const char* good : {R"({"a":[1,-2.5e3,true,false,null,"x\u00e9\n"],"b":{}})", "[]", " 7 ",
                           R"("ü")", R"({"a":{"b":[[],{}]}})"}) {
    EXPECT_TRUE(IsJsonText(good)) << good;
  }
  // Among these are near misses that a lenient reader would take: trailing commas, a leading zero,
  // an unquoted name, a raw tab inside a string and a byte that is no UTF-8.
  for (const char* bad :
       {"", "{", R"({"a":1}x)", R"({"a":1,})", "[1,]", R"({"a" 1})", R"({a:1})", "01", "[1 2]",
        R"("\x")", "\"tab\there\"", R"({"a":1}})", "nul", "\xff"}) {
    EXPECT_FALSE(IsJsonText(bad)) << bad;
  }
  EXPECT_FALSE(IsJsonText(std::string(100000, '[')));  // no recursion to run out of stack
  // The same pass tells a compact text (white space around the whole value allowed) from one
  // with white space between its tokens, wherever it stands.
  EXPECT_EQ(CheckJsonText(" {\"a b\":[1,\"x \\\" y\"]}\r\n"), true);
  // The answer has three states: true for compact JSON, false for valid JSON with white space
  // between tokens, and no value for a text that is not JSON. Spaces inside strings do not count.
  for (const char* spaced :
       {"{ }", "[1 ,2]", "{\"a\": 1}", "{\"a\" :1}", "[[],\n[]]", "{\"a\":1 }"})
    EXPECT_EQ(CheckJsonText(spaced), false) << spaced;
  EXPECT_EQ(CheckJsonText("[1 2]"), std::nullopt);
}

// The store's UTF-16LE text is checked where it lies: the same answers as its UTF-8.
TEST(IsJsonText, TakesStoredUtf16AsItsUtf8) {
  for (const char* text : {R"({"a":[1,-2.5e3,true,false,null,"x\u00e9\n"],"b":{}})", "[]", " 7 ",
                           R"("ü 🎮")", "", "{", R"({"a":1}x)", "[1,]", "01", "nul", "tru",
                           R"("\x")", "\"tab\there\"", "{ }", "[1 ,2]", "[1 2]"}) {
    // The two encodings are compared with each other, so a text may be valid, spaced or refused
    // here as long as both say the same.
    EXPECT_EQ(CheckJsonText({Utf16LeOfUtf8(text), TextEncoding::kUtf16Le}), CheckJsonText(text))
        << text;
  }
  // Builds UTF-16LE by hand, low byte first: 0xD83C becomes 3C D8. The lone surrogates below need
  // this, as no valid UTF-8 text converts to them.
  const auto units = [](std::initializer_list<char16_t> text) {
    std::string bytes;
    for (const char16_t unit : text)
      bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
  };
  // JSON.parse reads a JavaScript string: a lone surrogate is a character like any other.
  for (const std::string& good : {units({'"', 0xD83C, 0xDFAE, '"'}), units({'"', 0xD83C, '"'}),
                                  units({'"', 0xDFAE, '"'}), units({'"', 0xD83C, 'x', '"'})})
    EXPECT_TRUE(IsJsonText({good, TextEncoding::kUtf16Le}));
  // A byte-order mark is no JSON white space, and three bytes are no whole number of UTF-16 units.
  // The length is given so that the literal's NUL is kept as the third byte.
  for (const std::string& bad : {units({0xFEFF, '1'}), std::string("[]\0", 3)})
    EXPECT_FALSE(IsJsonText({bad, TextEncoding::kUtf16Le}));
}

// A text in the game's form without white space once compacted.
TEST(JsonMembers, Compact) {
  EXPECT_EQ(CompactJson("{\r\n \"a b\" : [ 1 ,\t\"x \\\" y\" ]\n}"), R"({"a b":[1,"x \" y"]})");
  EXPECT_TRUE(IsCompactJson(R"({"a b":[1,"x \" y \\"]})"));
  EXPECT_FALSE(IsCompactJson("{\"a\":\r\n1}"));
  // The text is {"a\\" :1}: the two backslashes are one escaped backslash, so the quote after them
  // closes the string and the space stands between tokens. Reading that quote as escaped would
  // hide the space.
  EXPECT_FALSE(IsCompactJson("{\"a\\\\\" :1}"));
}

TEST(Sha256, KnownDigests) {
  const auto digest = [](std::string_view text) {
    Sha256 sha;
    sha.Add(text);
    return sha.HexDigest();
  };
  EXPECT_EQ(digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A million bytes are exactly 15625 blocks of 64, so this one runs over many blocks and leaves
  // the padding a block of its own.
  EXPECT_EQ(digest(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Checks the round trip, not the escaped form itself. The names cover a quote, a backslash, a
// slash, control characters with a short escape and one without (\x1f), and characters of two and
// four UTF-8 bytes.
TEST(JsonString, EscapedNamesDecodeToThemselves) {
  for (const std::string& name :
       {std::string("plain"), std::string("q\"b\\s/"), std::string("\b\f\n\r\t\x1f", 6),
        std::string("\xd0\x96\xf0\x9f\x98\x80")}) {
    EXPECT_EQ(DecodeJsonString(EscapeJsonString(name)), name);
  }
}

}  // namespace
}  // namespace quillmarch

namespace quillmarch {
namespace {

TEST(EditFields, RefusesToPutANumberWhereTheSaveHoldsNoPlainOne) {
  // All six fields are edited in each case, yet members absent from the save cause no failure.
  // With fans set to 5, a save that holds 5 is left alone and one that holds 7 is changed.
  const FieldEdits edits{"1", "", "5", "0", "0.0", "0.0"};
  const std::string refused = "Cannot change fans: the save does not hold a plain number there";
  struct Case {
    std::string text;
    std::string failure;
  };
  // An array, object, text or null under fans is refused, since a number put there would wipe out
  // what the save holds. Length does not matter: 80 nines are still a plain number. "no failure"
  // is what FailureOf gives when nothing is thrown.
  for (const Case& c : std::vector<Case>{
           {R"({"company":{"fans":[{"fans":1}]}})", refused},
           {R"({"company":{"fans":{"n":1}}})", refused},
           {R"({"company":{"fans":"1,5"}})", refused},
           // JSON allows white space before a value; it must not hide an array.
           {R"({"company":{"cash":1,"fans": [1,2],"x":0}})", refused},
           {"{\"company\":{\"fans\":\n{\"n\":1}}}", refused},
           {R"({"company":{"fans":null}})", refused},
           {"{\"company\":{\"fans\":" + std::string(80, '9') + "}}", "no failure"},
           {R"({"company":{"fans":7 }})", "no failure"},
           {R"({"company":{"fans": 7}})", "no failure"},
           {R"({"company":{"fans":5,"x":[1]}})", "no failure"},  // unchanged: not replaced
           {R"({"company":{"name":7}})",
            "Cannot change company name: the save does not hold a text there"},
           {R"({"company":{"fans":7,"cash":"s"}})",
            "Cannot change cash: the save does not "
            "hold a plain number there"},
       }) {
    EXPECT_EQ(test::FailureOf([&] {
                EditFields({c.text, TextEncoding::kUtf8}, edits);
              }),
              c.failure)
        << c.text;
  }
}

TEST(EditFields, RefusesANameThatIsNoUtf8) {
  const std::string text = R"({"company":{"name":"Old","cash":1}})";
  // In order: a three-byte sequence cut short, an overlong form, a surrogate encoded as UTF-8, and
  // a byte that UTF-8 does not use.
  for (const std::string& bad : {std::string("A\xe2"), std::string("\xc0\xaf"),
                                 std::string("\xed\xa0\x80"), std::string("\xff")}) {
    FieldEdits edits;
    edits[kName] = bad;
    EXPECT_EQ(test::FailureOf([&] {
                EditFields({text, TextEncoding::kUtf8}, edits);
              }),
              "Not a valid UTF-8 text for company name")
        << test::Hex(bad);
  }
}

// The game's own encoding gives the same values and the same edits as UTF-8, byte for byte.
TEST(EditFields, Utf16TextIsEditedWhereItLies) {
  const std::string text =
      "{\"company\":{\"name\":\"\u00d1o \\\"Q\\\" \xf0\x9f\x98\x80\",\"cash\":1,"
      "\"staff\":[{\"speedF\":0.5},{\"speedF\":0.5,\"n\":\"\xe2\x98\x83\"}],\"fans\":3}}";
  const std::string utf16 = test::Utf16(text);
  // By position: cash, name and speedF change, the rest stay. The new name differs in length from
  // the old one, so the later factor has to land correctly although the text before it has
  // shifted.
  const FieldEdits edits{"2", "Ж \"x\"", std::nullopt, std::nullopt, "0.9", std::nullopt};
  EXPECT_EQ(ScanFields({utf16, TextEncoding::kUtf16Le}), ScanFields({text, TextEncoding::kUtf8}));
  const EditedText fromUtf8 = EditFields({text, TextEncoding::kUtf8}, edits);
  const EditedText fromUtf16 = EditFields({utf16, TextEncoding::kUtf16Le}, edits);
  ASSERT_TRUE(fromUtf8.bytes && fromUtf16.bytes);
  EXPECT_EQ(*fromUtf16.bytes, test::Utf16(*fromUtf8.bytes));
  EXPECT_EQ(fromUtf16.changes, fromUtf8.changes);
  EXPECT_EQ(ScanFields({*fromUtf16.bytes, TextEncoding::kUtf16Le}),
            (FieldValues{"2", "Ж \"x\"", "3", std::nullopt, "0.9", std::nullopt}));
  // The values returned with an edit are those of the edited text, equal to a fresh scan of it.
  EXPECT_EQ(fromUtf16.values, ScanFields({*fromUtf16.bytes, TextEncoding::kUtf16Le}));
}

}  // namespace
}  // namespace quillmarch
