/*
 * Checks that SaveEdit changes only the asked parts of a JSON text and leaves the rest as it was,
 * spaces included. A JsonLookup finds the values in the original text, SaveEdit collects changes
 * against it, and then Result builds a new text or ApplyTo makes the same changes in a string
 * given to it. As the changes refer to the original text, they may come in any order but may not
 * overlap, which the last test covers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "encoding/Utf8.h"
#include "save/SaveEdit.h"

namespace quillmarch {
namespace {

using test::FailureOf;

struct EditCase {
  const char* name;
  const char* before;
  // Runs once for each encoding on a fresh SaveEdit, so it must ask for the same edits both times.
  // It may hold expectations of its own.
  std::function<void(SaveEdit&)> edits;
  const char* after;  // nullptr: nothing changes
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class SaveEditTest : public testing::TestWithParam<EditCase> {};

JsonPath P(const char* path) { return ParseJsonPath(path); }

// Each edit changes its value's bytes alone, in either encoding, built in one pass and made in
// place alike; an edit to the text already there changes nothing.
TEST_P(SaveEditTest, ChangesOnlyWhatIsAsked) {
  const EditCase& c = GetParam();
  for (const TextEncoding encoding : {TextEncoding::kUtf8, TextEncoding::kUtf16Le}) {
    const std::string text = Encoded(c.before, encoding);
    JsonLookup lookup({text, encoding});
    SaveEdit edit(lookup);
    c.edits(edit);
    EXPECT_EQ(edit.Changes(), c.after != nullptr);
    const std::optional<std::string> result = edit.Result();
    if (c.after == nullptr) {
      EXPECT_FALSE(result);
      continue;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Encoded(c.after, encoding));
    std::string inPlace = text;
    edit.ApplyTo(inPlace);
    EXPECT_EQ(inPlace, *result);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveEditTest,
    testing::Values(
        EditCase{"SetsInOrderWhateverTheOrderGiven", R"({"a":1, "b": [2, "x"], "c":"é"})",
                 [](SaveEdit& e) {
                   // Asked for back to front. 10 is one byte longer than 1, and null one longer
                   // than "x" with its quotes, so places in the finished text differ from those in
                   // the original; the edits must be laid down in text order for "c" to come out
                   // right.
                   e.Set(P("c"), R"("ü")");
                   e.Set(P("a"), "10");
                   e.Set(P("b[1]"), "null");
                 },
                 R"({"a":10, "b": [2, null], "c":"ü"})"},
        EditCase{"SameTextChangesNothing", R"({"a": 1.0})",
                 [](SaveEdit& e) { EXPECT_FALSE(e.Set(P("a"), "1.0")); }, nullptr},
        EditCase{"LastOfTwinsIsSet", R"({"a":1,"a":2})", [](SaveEdit& e) { e.Set(P("a"), "3"); },
                 R"({"a":1,"a":3})"},
        EditCase{"MemberAddedAfterTheLast", R"({ "a" : 1 , "f" : { "x" : 1 } })",
                 [](SaveEdit& e) {
                   // y and z are new and go right behind the last value, in the order asked and
                   // without spaces; x exists and is set where it stands, though asked for last.
                   e.SetMember(P("f"), "y", "true");
                   e.SetMember(P("f"), "z", "2");
                   e.SetMember(P("f"), "x", "5");
                 },
                 R"({ "a" : 1 , "f" : { "x" : 5,"y":true,"z":2 } })"},
        EditCase{"MemberAddedToAnEmptyObject", R"({"f":{ }})",
                 [](SaveEdit& e) { e.SetMember(P("f"), "a\"b", "1"); }, R"({"f":{ "a\"b":1}})"},
        EditCase{"MemberNotAddedUnlessAsked", R"({"f":{}})",
                 [](SaveEdit& e) { EXPECT_FALSE(e.SetMember(P("f"), "a", "1", false)); }, nullptr},
        EditCase{"EveryTwinRemovedCommasKeptRight", "{ \"4\" : 1 , \"a\" : 2 , \"4\" : 3 }",
                 [](SaveEdit& e) { e.RemoveMember({}, "4"); }, "{ \"a\" : 2 }"},
        EditCase{"FirstMemberRemoved", R"({"4":"x","version":3})",
                 [](SaveEdit& e) { e.RemoveMember({}, "4"); }, R"({"version":3})"},
        EditCase{"LastMemberRemoved", R"({"a":1,"4":"{\"n\":1}"})",
                 [](SaveEdit& e) { e.RemoveMember({}, "4"); }, R"({"a":1})"},
        EditCase{"OnlyMemberRemoved", R"({"4":1})", [](SaveEdit& e) { e.RemoveMember({}, "4"); },
                 "{}"},
        EditCase{"MembersAddedToAnEmptyObject", R"({"f":{}})",
                 [](SaveEdit& e) {
                   // The first member put into an empty object takes no comma and the second does,
                   // although the original text shows the object empty both times.
                   e.SetMember(P("f"), "a", "1");
                   e.SetMember(P("f"), "b", "[]");
                 },
                 R"({"f":{"a":1,"b":[]}})"},
        EditCase{"MembersAddedAfterTheLast", R"({"f":{"x":0}})",
                 [](SaveEdit& e) {
                   e.SetMember(P("f"), "a", "1");
                   e.SetMember(P("f"), "b", "2");
                 },
                 R"({"f":{"x":0,"a":1,"b":2}})"},
        EditCase{"NoMemberToRemove", R"({"a":1})",
                 [](SaveEdit& e) { EXPECT_FALSE(e.RemoveMember({}, "4")); }, nullptr},
        EditCase{"ElementsRemovedCommasKeptRight", R"({"t":[ 1 , {"x":[2]} , 3 , 4 ]})",
                 [](SaveEdit& e) {
                   // Indexes may come unsorted and repeated, and they count in the original array:
                   // 3 and 1 drop 4 and {"x":[2]}, and the second 1 takes no further element.
                   e.RemoveElements(P("t"), {3, 1, 1});
                 },
                 R"({"t":[ 1 , 3 ]})"},
        EditCase{"FirstAndLastElementsRemoved", R"({"t":[null,"a",null]})",
                 [](SaveEdit& e) {
                   e.RemoveElements(P("t"), {0, 2});
                 },
                 R"({"t":["a"]})"},
        EditCase{"EveryElementRemoved", "{\"t\":[ 1,\n 2 ]}",
                 [](SaveEdit& e) {
                   // The space before 1 and the one after 2 stay, while the comma and the line
                   // break between them go.
                   e.RemoveElements(P("t"), {0, 1});
                 },
                 "{\"t\":[  ]}"},
        EditCase{"ElementsOfANestedArray", R"({"g":[{"p":[1,2]}]})",
                 [](SaveEdit& e) { e.RemoveElements(P("g[0].p"), {0}); }, R"({"g":[{"p":[2]}]})"},
        EditCase{"NoElementToRemove", R"({"t":[1],"o":{}})",
                 [](SaveEdit& e) {
                   // An index past the end, a value that is no array and a path that leads nowhere
                   // each give false, unlike Set, which fails for a missing member.
                   EXPECT_FALSE(e.RemoveElements(P("t"), {1}));
                   EXPECT_FALSE(e.RemoveElements(P("o"), {0}));
                   EXPECT_FALSE(e.RemoveElements(P("nothing"), {0}));
                 },
                 nullptr}));

// Two edits of one place would lose one of them: the second is refused, naming both; a path
// not there is refused as the lookup refuses it.
TEST(SaveEdit, RefusesEditsThatMeet) {
  const std::string text = R"({"company":{"cash":1,"staff":[{"dF":1}]}})";
  JsonLookup lookup({text, TextEncoding::kUtf8});
  SaveEdit edit(lookup);
  // Both edits that follow meet this pending change: one lies inside staff, the other encloses it.
  edit.Set(P("company.staff"), "[]");
  EXPECT_EQ(FailureOf([&] { edit.Set(P("company.staff[0].dF"), "2"); }),
            "company.staff[0].dF and company.staff lie in one another: change them one at a time");
  EXPECT_EQ(FailureOf([&] { edit.Set(P("company"), "{}"); }),
            "company and company.staff lie in one another: change them one at a time");
  EXPECT_EQ(FailureOf([&] { edit.Set(P("company.fans"), "2"); }), "company has no member \"fans\"");
  EXPECT_EQ(FailureOf([&] { edit.SetMember(P("company.cash"), "x", "2"); }),
            "company.cash is no object");
  // A member added twice would be two of one name.
  EXPECT_TRUE(edit.SetMember(P("company"), "fans", "1"));
  // The original text has no fans, so the clash is with the addition still pending.
  EXPECT_EQ(FailureOf([&] { edit.SetMember(P("company"), "fans", "2"); }),
            "company.fans and company.fans lie in one another: change them one at a time");
  // Beside the value set whole, edits are taken.
  EXPECT_TRUE(edit.Set(P("company.cash"), "2"));
  // The refused edits left nothing behind. The new member starts right where the replaced staff
  // ends; touching is not overlapping, so both are kept.
  EXPECT_EQ(edit.Result(), R"({"company":{"cash":2,"staff":[],"fans":1}})");
}

}  // namespace
}  // namespace quillmarch
