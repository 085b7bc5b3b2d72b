/*
 * Exercises what is done to a save by path: finding a value, listing and searching values, setting
 * them, and telling two texts apart. ParseJsonPath turns the given path into steps, a lookup turns
 * the steps into a span of the JSON, and PathText writes the path back from the steps and the
 * indexes the lookup met. Lookup, refusal, tree and search tests share kSave, so changing one
 * member of it shifts sizes, positions and messages in several of them; the edit and diff tests
 * bring their own texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "encoding/Utf8.h"

#include "common/Failure.h"
#include "save/JsonDiff.h"
#include "save/JsonPath.h"
#include "save/JsonTree.h"
#include "save/ValueEdit.h"

namespace quillmarch {
namespace {

// A save's shape in little: a repeated member, a name with "/" and "~", white space and CRLF.
constexpr std::string_view kSave =
    "{\"company\": {\r\n  \"name\": \"Old\",\r\n  \"cash\": 5,\r\n"
    "  \"staff\": [ {\"name\": \"Avery\", \"dF\": 0.5}, {\"id\": 7, \"dF\": 1} ],\r\n"
    "  \"a/b~c\": true, \"name\": \"Varn\\\"brook\", \"empty\": {}\r\n}, \"list\": [[1, 2]]}";

struct LookupCase {
  std::string name;
  std::string path;
  std::string value;  // the JSON text found, exactly as stored
  std::string shown;  // the path as shown back
  // googletest finds this by the argument's type and prints the case's name, where it would
  // otherwise dump the struct's bytes. The other case types below do the same.
  friend void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }
};

class JsonPathLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(JsonPathLookup, FindsTheValueAsStored) {
  const LookupCase& c = GetParam();
  const JsonPath path = ParseJsonPath(c.path);
  const FoundValue found = test::FindValue(kSave, path);
  EXPECT_EQ(kSave.substr(found.span.begin, found.span.end - found.span.begin), c.value);
  // The indexes come from the lookup because a pointer does not say whether 0 is an index or a
  // member's name: only the array met in the save makes /company/staff/0/name into
  // company.staff[0].name.
  EXPECT_EQ(PathText(path, found.indexes), c.shown);
  // The game's own UTF-16LE text, where it lies.
  const std::string utf16 = test::Utf16(kSave);
  JsonLookup lookup({utf16, TextEncoding::kUtf16Le});
  EXPECT_EQ(lookup.Utf8(lookup.Find(path).span), c.value);
}

// company holds "name" twice, first "Old" and then Varn\"brook, and the later one is found. In the
// pointer /company/a~1b~0c, ~1 stands for / and ~0 for ~, which gives the member a/b~c; its path
// is shown as a pointer again. The empty path has no steps and finds the whole text.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonPathLookup,
    testing::Values(LookupCase{"DottedNumber", "company.cash", "5", "company.cash"},
                    LookupCase{"PointerNumber", "/company/cash", "5", "company.cash"},
                    LookupCase{"LastOfARepeatedNameAsJsonParse", "company.name",
                               "\"Varn\\\"brook\"", "company.name"},
                    LookupCase{"DottedIndex", "company.staff[1].dF", "1", "company.staff[1].dF"},
                    LookupCase{"PointerIndex", "/company/staff/0/name", "\"Avery\"",
                               "company.staff[0].name"},
                    LookupCase{"PointerEscapes", "/company/a~1b~0c", "true", "/company/a~1b~0c"},
                    LookupCase{"IndexesInARow", "list[0][1]", "2", "list[0][1]"},
                    LookupCase{"EmptyObject", "company.empty", "{}", "company.empty"},
                    LookupCase{"WholeSave", "", std::string(kSave), ""}));

// A name holding '=' is quoted in the dotted form, so that set's PATH=VALUE splits where the
// path ends, not inside a name; a path shown is one the player can give back.
TEST(JsonPathQuotedNames, ANameHoldingEqualsIsQuotedAndSplitRight) {
  const std::string text = R"({"flags":{"a=b":1,"a":"x","q\"=":2}})";
  const JsonPath quoted = ParseJsonPath(R"(flags["a=b"])");
  const FoundValue found = test::FindValue(text, quoted);
  EXPECT_EQ(text.substr(found.span.begin, found.span.end - found.span.begin), "1");
  EXPECT_EQ(PathText(quoted, found.indexes), R"(flags["a=b"])");
  // A pointer takes the quotation mark as it stands, while the bracketed form shown for it needs a
  // backslash; the check after next reads that form back to the same name.
  const FoundValue escaped = test::FindValue(text, ParseJsonPath(R"(/flags/q"=)"));
  EXPECT_EQ(PathText(ParseJsonPath(R"(/flags/q"=)"), escaped.indexes), R"(flags["q\"="])");
  EXPECT_EQ(ParseJsonPath(R"(flags["q\"="])")[1].name, "q\"=");

  using Split = std::optional<std::pair<std::string, std::string>>;
  // The split falls at the first = outside a quoted name, so the one in a=b stays in the path. The
  // parentheses round Split keep the macro from taking the commas in its braces as further
  // arguments.
  EXPECT_EQ(SplitAssignment(R"(flags["a=b"]=2)"), (Split{{R"(flags["a=b"])", "2"}}));
  // An escaped quotation mark does not close the name, and an = in the value is left alone.
  EXPECT_EQ(SplitAssignment(R"(flags["q\"="]="v=w")"), (Split{{R"(flags["q\"="])", R"("v=w")"}}));
  // Without quotes the first = decides, so this sets flags.a to b=1.
  EXPECT_EQ(SplitAssignment("flags.a=b=1"), (Split{{"flags.a", "b=1"}}));
  EXPECT_EQ(SplitAssignment(R"(flags["a=b"])"), std::nullopt);
  EXPECT_THROW(ParseJsonPath(R"(flags["a)"), Failure);
}

struct RefusalCase {
  std::string name;
  std::string path;
  std::string message;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class JsonPathRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(JsonPathRefusal, NamesTheFirstStepNotThere) {
  const RefusalCase& c = GetParam();
  try {
    test::FindValue(kSave, ParseJsonPath(c.path));
    // Reached only when nothing was thrown, so a path wrongly found cannot pass.
    ADD_FAILURE() << "found " << c.path;
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.Message(), c.message);
  }
}

// The messages starting "Not a path" judge the path's own writing and quote it as given; the
// others name the deepest value reached and the step that failed there. staff holds two elements,
// with indexes 0 and 1, so [2] is refused with the count. An index has one spelling, which makes
// 01 no index.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonPathRefusal,
    testing::Values(
        RefusalCase{"NoMember", "company.staff[0].xp", "company.staff[0] has no member \"xp\""},
        RefusalCase{"NoElement", "company.staff[2]", "company.staff has no element 2: it holds 2"},
        RefusalCase{"NameIntoArray", "/company/staff/first",
                    "company.staff is an array: \"first\" is no index into it"},
        RefusalCase{"LeadingZeroIsNoIndex", "/company/staff/01",
                    "company.staff is an array: \"01\" is no index into it"},
        RefusalCase{"IndexIntoObject", "company[0]",
                    "company is an object: [0] is no member of it"},
        RefusalCase{"IntoANumber", "company.cash.x", "company.cash is a number: it holds no \"x\""},
        RefusalCase{"IntoTrue", "/company/a~1b~0c/x",
                    "/company/a~1b~0c is true/false: it holds no \"x\""},
        RefusalCase{"TopLevel", "nothing", "the save has no member \"nothing\""},
        RefusalCase{"EmptyName", "company..cash", "Not a path: \"company..cash\" (an empty name)"},
        RefusalCase{"TrailingDot", "company.", "Not a path: \"company.\" (an empty name)"},
        RefusalCase{"OpenBracket", "staff[1", "Not a path: \"staff[1\" (a [ without its ])"},
        RefusalCase{"NoIndex", "staff[x]", "Not a path: \"staff[x]\" ([x] is no array index)"},
        RefusalCase{"BadTilde", "/a~2",
                    "Not a path: \"/a~2\" (a JSON Pointer writes ~ as ~0 and / as ~1)"}));

// Nodes come in the order of the text, a parent before what it holds, so the positions used here
// follow kSave: 1 and 5 are the two names, 3 is staff.
TEST(JsonTree, ListsKindsSizesAndLabelsToTheDepthAsked) {
  const std::vector<JsonNode> top = JsonTreeOf(kSave, ParseJsonPath("company"), 1);
  ASSERT_EQ(top.size(), 7U);  // the object, then its six members (the repeated name twice)
  EXPECT_EQ(top[0].kind, JsonKind::kObject);
  // Five members, as JSON.parse counts them; the first "name" is shadowed by the later one.
  EXPECT_EQ(top[0].size, 5U);
  EXPECT_TRUE(top[1].shadowed);
  EXPECT_FALSE(top[5].shadowed);
  EXPECT_EQ(PathText(top[3].path, top[3].indexes), "company.staff");
  EXPECT_EQ(top[3].kind, JsonKind::kArray);
  // One label for each element: the first goes by its name, the second has none and goes by its
  // id.
  EXPECT_EQ(top[3].labels, (std::vector<std::string>{"Avery", "7"}));
  // The text shown drops the escape for reading and is no longer JSON; the json field keeps the
  // stored spelling.
  EXPECT_EQ(top[5].shown, "\"Varn\"brook\"");
  EXPECT_EQ(top[5].json, "\"Varn\\\"brook\"");

  const std::vector<JsonNode> deep = JsonTreeOf(kSave, ParseJsonPath("company.staff"), 2);
  ASSERT_EQ(deep.size(), 7U);  // the array, two elements, two members each
  EXPECT_EQ(PathText(deep[6].path, deep[6].indexes), "company.staff[1].dF");
  // Depth counts from the value asked for, not from the top of the save.
  EXPECT_EQ(deep[6].depth, 2U);
  EXPECT_EQ(JsonTreeOf(kSave, ParseJsonPath("company.cash"), 3).size(), 1U);
}

TEST(JsonTree, LongTextsAreCutAtACharacterStart) {
  // The two-byte letter takes bytes 60 and 61 of the string. The text shown stops before it, after
  // 59 letters, so no half character is printed.
  const std::string text = "{\"t\":\"" + std::string(59, 'a') + "\xD0\x96" + "tail\"}";
  const std::vector<JsonNode> nodes = JsonTreeOf(text, ParseJsonPath("t"), 0);
  ASSERT_EQ(nodes.size(), 1U);
  EXPECT_EQ(nodes[0].shown, "\"" + std::string(59, 'a') + "\"...");
}

TEST(JsonSearch, MatchesNamesAndValuesIgnoringCase) {
  std::vector<std::string> found;
  for (const JsonNode& node : SearchJson(kSave, "NAME"))
    found.push_back(PathText(node.path, node.indexes));
  // Hits come in text order, and a shadowed member is listed too: company.name stands here twice,
  // first for "Old" and last for the name that counts.
  EXPECT_EQ(found,
            (std::vector<std::string>{"company.name", "company.staff[0].name", "company.name"}));
  EXPECT_TRUE(SearchJson(kSave, "NAME")[0].shadowed);
  EXPECT_FALSE(SearchJson(kSave, "NAME")[2].shadowed);
  // Any letter's case, not ASCII's alone.
  const std::string_view words = R"({"студия":"Ürün Ελλάδα Łódź"})";
  // The first needle matches the member's name, the others its text. Name and value belong to one
  // node, hence one hit each.
  for (const char* needle : {"СТУДИЯ", "üRÜN", "ΕΛΛΆΔΑ", "łÓDŹ"})
    EXPECT_EQ(SearchJson(words, needle).size(), 1U) << needle;
  found.clear();
  for (const JsonNode& node : SearchJson(kSave, "brook"))
    found.push_back(PathText(node.path, node.indexes));
  EXPECT_EQ(found, (std::vector<std::string>{"company.name"}));
  EXPECT_TRUE(SearchJson(kSave, "nowhere").empty());
}

// The same listings from the game's own UTF-16LE text, non-ASCII names and values among them.
TEST(JsonTree, TheGamesEncodingListsAlike) {
  // The closing brace of kSave is cut off so that one more member, with a two-byte name and a
  // four-byte character in its value, fits in before a new brace.
  const std::string text = std::string(kSave.substr(0, kSave.size() - 1)) +
                           ", \"\xD0\x96\": [{\"title\": \"\xF0\x9F\x98\x80\"}]}";
  const std::string utf16 = test::Utf16(text);
  const auto lines = [](const std::vector<JsonNode>& nodes) {
    std::vector<std::string> shown;
    for (const JsonNode& node : nodes) {
      std::string line = PathText(node.path, node.indexes) + " " +
                         std::string(KindName(node.kind)) + " " + std::to_string(node.size) + " " +
                         node.json + " " + node.shown;
      for (const std::string& label : node.labels) line += " " + label;
      shown.push_back(std::move(line));
    }
    return shown;
  };
  const EncodedText games{utf16, TextEncoding::kUtf16Le};
  // The empty path asks for the whole save, and depth 9 is more than this text nests, so the full
  // tree is compared.
  EXPECT_EQ(lines(JsonTreeOf(games, {}, 9)), lines(JsonTreeOf(text, {}, 9)));
  EXPECT_EQ(lines(JsonTreeOf(games, ParseJsonPath("company"), 1)),
            lines(JsonTreeOf(text, ParseJsonPath("company"), 1)));
  EXPECT_EQ(lines(SearchJson(games, "\xF0\x9F\x98\x80")),
            lines(SearchJson(text, "\xF0\x9F\x98\x80")));
  // Two empty results would also be equal, so one hit is asked for.
  EXPECT_EQ(lines(SearchJson(games, "\xF0\x9F\x98\x80")).size(), 1U);
}

TEST(JsonTree, RefusesNestingDeeperThanAnySave) {
  // The brackets match, so it is the depth of 300 that is refused and not a broken text.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  EXPECT_THROW(SearchJson(deep, "x"), Failure);
}

}  // namespace
}  // namespace quillmarch

namespace quillmarch {
namespace {

struct NewValueCase {
  std::string name;
  std::string current;
  std::string given;
  // Lifts the rule that a value keeps its kind, which also holds a whole number to whole numbers.
  bool changeType;
  std::string expected;  // "" : refused
  friend void PrintTo(const NewValueCase& c, std::ostream* os) { *os << c.name; }
};

class NewValue : public testing::TestWithParam<NewValueCase> {};

TEST_P(NewValue, KeepsTheKindAndWritesAsTheGameDoes) {
  const NewValueCase& c = GetParam();
  // No JSON value has an empty text, so "" is free to stand for a refusal.
  if (c.expected.empty()) {
    EXPECT_THROW(NewValueText(c.current, c.given, c.changeType, "x"), Failure);
  } else {
    EXPECT_EQ(NewValueText(c.current, c.given, c.changeType, "x"), c.expected);
  }
}

// Numbers come out as JavaScript writes them: 1e3 as 1000, -0 as 0. 6.0 may replace 5 because its
// value is whole, 5.5 only with changeType. 1e400 is too large for a double and JSON has no
// infinity, so changeType does not help. Over a text, a JSON string is taken as one, while other
// input is quoted and escaped: Big "Co" becomes "Big \"Co\"", and 123 becomes "123" unless
// changeType lets it be a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewValue,
    testing::Values(NewValueCase{"NumberAsJavaScriptWritesIt", "1.5", "1e3", false, "1000"},
                    NewValueCase{"SmallNumber", "1.5", "0.0000010", false, "0.000001"},
                    NewValueCase{"NegativeZero", "1.5", "-0", false, "0"},
                    NewValueCase{"WholeStaysWhole", "5", "5.5", false, ""},
                    NewValueCase{"WholeTakesAWholeFraction", "5", "6.0", false, "6"},
                    NewValueCase{"FractionWithChangeType", "5", "5.5", true, "5.5"},
                    NewValueCase{"Infinity", "1.5", "1e400", true, ""},
                    NewValueCase{"NumberRefusesText", "1.5", "\"a\"", false, ""},
                    NewValueCase{"NumberRefusesPlainText", "1.5", "abc", false, ""},
                    NewValueCase{"PlainTextForAText", "\"old\"", "Big \"Co\"", false,
                                 "\"Big \\\"Co\\\"\""},
                    NewValueCase{"JsonTextForAText", "\"old\"", "\"new\"", false, "\"new\""},
                    NewValueCase{"DigitsForATextStayText", "\"old\"", "123", false, "\"123\""},
                    NewValueCase{"TextToNumberWithChangeType", "\"old\"", "123", true, "123"},
                    NewValueCase{"Boolean", "false", "true", false, "true"},
                    NewValueCase{"BooleanRefusesNumber", "false", "1", false, ""},
                    NewValueCase{"NullStaysNull", "null", "5", false, ""},
                    NewValueCase{"NullWithChangeType", "null", "5", true, "5"},
                    NewValueCase{"ArrayWrittenCompact", "[1]", "[ 1,\r\n 2 ]", false, "[1,2]"}));

TEST(SetValues, OnlyTheValuesBytesMoveAndTheChangesAreListed) {
  const std::string save = "{\"a\": {\"b\": 1, \"c\": \"x\"},\r\n \"d\": [true, 2]}";
  // Dotted and pointer paths mix, and the edits do not follow the order of the text. /d/1 already
  // holds 2, so it is absent from the changes.
  const EditedValues edited = SetValues(save, {{"a.b", "10"}, {"/d/1", "2"}, {"a.c", "y"}}, false);
  ASSERT_TRUE(edited.text);
  EXPECT_EQ(*edited.text, "{\"a\": {\"b\": 10, \"c\": \"y\"},\r\n \"d\": [true, 2]}");
  EXPECT_EQ(edited.changes,
            (std::vector<ValueChange>{{"a.b", "1", "10"}, {"a.c", "\"x\"", "\"y\""}}));
  // 1.0 is the same number as 1, so nothing changes and no new text is returned.
  EXPECT_FALSE(SetValues(save, {{"a.b", "1.0"}}, false).text);
  // Both paths name one value, and nothing tells which of the two new values should win.
  EXPECT_THROW(SetValues(save, {{"a.b", "2"}, {"/a/b", "3"}}, false), Failure);
  // A plain edit replaces what is there and adds no member.
  EXPECT_THROW(SetValues(save, {{"a.e", "2"}}, false), Failure);
  EXPECT_THROW(SetValues(save, {{"", "{}"}}, false), Failure);
}

// Set where the store's text lies: the same edit in UTF-16LE, a number's member added too.
TEST(SetValues, EditTheStoredUtf16AsItsUtf8) {
  const std::string save =
      "{\"company\": {\"name\": \"Жук\", \"flags\": {}},\r\n \"d\": [true, 2]}";
  // The new name needs escapes and, in UTF-16, a surrogate pair. The named edit puts a first
  // member into the empty flags, so no comma goes before it.
  const std::vector<ValueEdit> edits{
      {"company.name", "Ёж \"🎮\""}, {"/d/1", "3"}, NamedEdit(kNamedValues[1], "7")};
  const EditedValues utf8 = SetValues(save, edits, false);
  const EditedValues utf16 =
      SetValues(EncodedText{Utf16LeOfUtf8(save), TextEncoding::kUtf16Le}, edits, false);
  ASSERT_TRUE(utf8.text && utf16.text);
  EXPECT_EQ(*utf16.text, Utf16LeOfUtf8(*utf8.text));
  EXPECT_EQ(utf16.changes, utf8.changes);
  EXPECT_EQ(utf8.changes.size(), 3U);
  EXPECT_THROW(SetValues(EncodedText{Utf16LeOfUtf8("{\"a\":1"), TextEncoding::kUtf16Le},
                         {{"a", "2"}}, false),
               Failure);
}

// A value set holds one of the six fields (which the headers mirror) where it is the field or
// holds it; only then are the fields read again.
TEST(SetValues, WhichChangesReachTheFields) {
  const auto reaches = [](const std::string& path) { return ReachesFields({{path, "1", "2"}}); };
  for (const char* path : {"company", "company.cash", "company.name", "company.staff",
                           "company.staff[0]", "company.staff[0].speedF", "/company/fans"})
    EXPECT_TRUE(reaches(path)) << path;
  // company.cashLog begins with company.cash but is another member, so comparing the start of the
  // text would not do; staff[1] and a top-level cash are other values as well.
  for (const char* path : {"version", "company.cashLog", "company.staff[1]", "company.staff[0].dF",
                           "company.flags.nextGameHypeBonus", "cash"})
    EXPECT_FALSE(reaches(path)) << path;
}

TEST(SetValues, TheNamedHypeValues) {
  const std::string save = R"({"company":{"flags":{"x":1},"currentGame":{"hypePoints":2}}})";
  // The first named value is replaced in currentGame, and 250.5 may follow the whole number 2
  // although changeType is false, unlike in a plain edit. The second is missing from flags and is
  // added after x.
  const EditedValues hype = SetValues(
      save, {NamedEdit(kNamedValues[0], "250.5"), NamedEdit(kNamedValues[1], "40")}, false);
  ASSERT_TRUE(hype.text);
  EXPECT_EQ(
      *hype.text,
      R"({"company":{"flags":{"x":1,"nextGameHypeBonus":40},"currentGame":{"hypePoints":250.5}}})");
  EXPECT_EQ(hype.changes,
            (std::vector<ValueChange>{{"company.currentGame.hypePoints", "2", "250.5"},
                                      {"company.flags.nextGameHypeBonus", "", "40"}}));
  // Without a game in development, hype is refused in words of the game.
  const std::string idle = R"({"company":{"flags":{}}})";
  EXPECT_EQ(test::FailureOf([&] { SetValues(idle, {NamedEdit(kNamedValues[0], "5")}, false); }),
            "There is no game in development in this save: hype belongs to the game being made "
            "(the next game's hype can be set instead)");
  // A bonus not there yet has no current value to set its kind, yet a text is still refused.
  EXPECT_THROW(SetValues(idle, {NamedEdit(kNamedValues[1], "x")}, false), Failure);
}

}  // namespace
}  // namespace quillmarch

namespace quillmarch {
namespace {

// Two JSON texts and the changes between them: an empty first value means added, an empty second
// one removed.
struct DiffCase {
  std::string name;
  std::string before;
  std::string after;
  std::vector<ValueChange> changes;
  friend void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }
};

class JsonDiffOf : public testing::TestWithParam<DiffCase> {};

TEST_P(JsonDiffOf, OneLinePerChangedValue) {
  const DiffCase& c = GetParam();
  EXPECT_EQ(DiffJson(c.before, c.after), c.changes);
}

// List elements are matched before they are compared. From [1,"x",3,"y",5] to [1,"X",3,5,6] the
// elements 1, 3 and 5 are kept; "x" and "X" lie in the same gap and are paired; "y" has no partner
// and is removed, and 6 is added at the end. A removed element is named by its index in the old
// list, l[3], an added one by its index in the new, l[4]. Objects are compared by name, so the
// order of members does not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDiffOf,
    testing::Values(
        DiffCase{"Same", R"({"a":[1,{"b":2}]})", "{ \"a\": [1, {\"b\": 2}] }\r\n", {}},
        DiffCase{"Nested", R"({"a":{"b":1,"c":2}})", R"({"a":{"b":1,"c":3}})", {{"a.c", "2", "3"}}},
        DiffCase{"MemberAddedAndRemoved",
                 R"({"a":1,"b":2})",
                 R"({"b":2,"c":3})",
                 {{"a", "1", ""}, {"c", "", "3"}}},
        DiffCase{"LastOfARepeatedName", R"({"a":1,"a":2})", R"({"a":2})", {}},
        DiffCase{"KindChanged", R"({"a":null})", R"({"a":{"x":1}})", {{"a", "null", R"({"x":1})"}}},
        DiffCase{"ElementInsertedShownOnce",
                 R"({"l":[1,2,3,4]})",
                 R"({"l":[1,9,2,3,4]})",
                 {{"l[1]", "", "9"}}},
        DiffCase{"ElementRemovedShownOnce",
                 R"({"l":["a","b","c"]})",
                 R"({"l":["a","c"]})",
                 {{"l[1]", "\"b\"", ""}}},
        DiffCase{"ElementChangedInPlace",
                 R"({"l":[{"n":"x","v":1},{"n":"y"}]})",
                 R"({"l":[{"n":"x","v":2},{"n":"y"}]})",
                 {{"l[0].v", "1", "2"}}},
        DiffCase{"OddNamesAsPointers", R"({"a/b":1})", R"({"a/b":2})", {{"/a~1b", "1", "2"}}},
        // Values as the game reads them: number forms, escapes and spacing are no change.
        DiffCase{
            "SameNumberOtherForm", R"({"a":1.0,"b":1e2,"c":-0})", R"({"a":1,"b":100,"c":0})", {}},
        DiffCase{
            "SameTextOtherEscape", R"({"a":"a\/b","b":"\u00e9"})", R"({"a":"a/b","b":"é"})", {}},
        DiffCase{"ElementSpacedOtherwise",
                 R"({"l":[{"a": 1, "b": [2, 3]},4]})",
                 R"({"l":[{"b":[2,3],"a":1},4]})",
                 {}},
        DiffCase{"ElementSpacedOtherwiseBesideAChange",
                 R"({"l":[{"a": 1},5,6]})",
                 R"({"l":[{"a":1},6]})",
                 {{"l[1]", "5", ""}}},
        // Elements changed in place are paired, the rest added or removed once, in order.
        DiffCase{"ReplacedAndShortened",
                 R"({"l":[100,73,0]})",
                 R"({"l":[1,2]})",
                 {{"l[0]", "100", "1"}, {"l[1]", "73", "2"}, {"l[2]", "0", ""}}},
        DiffCase{"ChangedBetweenKeptOnes",
                 R"({"l":[1,"x",3,"y",5]})",
                 R"({"l":[1,"X",3,5,6]})",
                 {{"l[1]", "\"x\"", "\"X\""}, {"l[3]", "\"y\"", ""}, {"l[4]", "", "6"}}},
        DiffCase{"ContainersShownCompact",
                 R"({"a":1})",
                 "{\"a\":1,\"b\":{ \"c\": [1, 2] }}",
                 {{"b", "", R"({"c":[1,2]})"}}}));

// Thousands of members added to one object cost a pass, not one a member: the diff of the
// 60,000 members below stays linear (bench/ times it), and says each once.
TEST(JsonDiffOf, ManyMembersAddedToOneObject) {
  // The object is left open here: each turn adds a comma and one member, f0 to f59999, and the
  // closing braces come last.
  std::string after = R"({"flags":{"a":1)";
  for (int i = 0; i < 60000; ++i) after += ",\"f" + std::to_string(i) + "\":" + std::to_string(i);
  after += "}}";
  const std::vector<ValueChange> changes = DiffJson(R"({"flags":{"a":1}})", after);
  ASSERT_EQ(changes.size(), 60000U);
  EXPECT_EQ(changes.back(), (ValueChange{"flags.f59999", "", "59999"}));
}

}  // namespace
}  // namespace quillmarch
