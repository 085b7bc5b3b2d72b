/*
 * Runs the command line in-process and compares its refusals, usage text and JSON output as exact
 * text. The refusal cases form a table of arguments and messages: each goes through RunCli with
 * string streams in place of the console, and the error stream must hold the message followed by
 * the very text UsageText gives. The usage test walks Registry and looks up each command and its
 * options in that same text, so a command added to the registry without a usage line fails here.
 * The JsonWriter test stands apart and depends on neither.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "cli/Cli.h"
#include "cli/Command.h"
#include "cli/JsonWriter.h"
#include "cli/Usage.h"

namespace quillmarch::cli {
namespace {

struct NeedCase {
  std::vector<std::string> args;
  std::string message;  // what follows "quillmarch-cli: "
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NeedCase. It prints just the arguments, which are enough to tell the cases apart.
void PrintTo(const NeedCase& need, std::ostream* out) { *out << testing::PrintToString(need.args); }

class CommandNeeds : public testing::TestWithParam<NeedCase> {};

// Each need a command declares, and the rules every declaration gets from the parser: wrong
// usage, exit 2, the message and then the usage, nothing on stdout.
TEST_P(CommandNeeds, AreToldBeforeAnythingRuns) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunCli(GetParam().args, out, err, Environment{}), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "quillmarch-cli: " + GetParam().message + "\n\n" + UsageText());
}

// No name generator is given, so GoogleTest numbers the cases by position; a case inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Declared, CommandNeeds,
    testing::Values(
        NeedCase{{"write", "--design", "500"},
                 "--design, --technology, --speed, --research and --level need --staff N"},
        NeedCase{{"write", "--staff", "1"},
                 "--staff N needs one of --design, --technology, --speed, --research and "
                 "--level"},
        NeedCase{{"write"},
                 "write needs a value to change: --cash, --name, --fans, --research-points, "
                 "--speed-factor, --research-factor, --hype, --next-game-hype, or --staff N "
                 "with --design, --technology, --speed, --research or --level"},
        NeedCase{{"set"}, "set needs a value to change: set company.cash=1000000"},
        NeedCase{{"set", "company.cash"}, "set takes PATH=VALUE: 'company.cash' has no ="},
        NeedCase{{"unlock"},
                 "unlock needs what to unlock: --research ID, --platform ID, --topic ID, "
                 "--all-research, --all-platforms or --all-topics"},
        NeedCase{{"get"}, "get needs the path of a value: get company.cash, get /company/cash"},
        NeedCase{{"search"}, "search needs the text to look for: search hype"},
        NeedCase{{"diff"},
                 "diff needs what to compare with: --against-backup [ID], --against-file "
                 "EXPORT or --against-slot N"},
        NeedCase{{"diff", "--against-slot", "2", "x"}, "an ID goes with --against-backup only"},
        NeedCase{{"import", "f.gdtsave"},
                 "import needs the file and the slot to put it in: import FILE --slot N"},
        NeedCase{{"import", "f.gdtsave", "--slot", "auto"},
                 "import puts a save into slot 1, 2, 3, 4 or 5, not the autosave"},
        NeedCase{{"copy"}, "copy needs the slot to copy into: --to 1, 2, 3, 4 or 5"},
        NeedCase{{"backups", "--note", "x"},
                 "--note needs the backup and the note: backups --note ID TEXT (\"\" takes it "
                 "away)"},
        NeedCase{{"backups", "words"}, "a TEXT goes with --note only: backups --note ID TEXT"},
        // What the parser holds of every declaration.
        NeedCase{{"read", "--offline", "--path", "x"},
                 "give only one of --offline, --online and --path"},
        NeedCase{{"copy", "--to", "2", "--to-offline", "--to-path", "x"},
                 "give only one of --to-offline and --to-path"},
        NeedCase{{"backups", "--keep", "a", "--note", "b", "c"},
                 "give only one of --json, --keep and --note"},
        NeedCase{{"write", "--cash", "1", "--cash", "2"}, "--cash given twice"},
        NeedCase{{"read", "--json=yes"}, "--json takes no value"},
        NeedCase{{"read", "--slot"}, "--slot needs a value"},
        NeedCase{{"read", "--cash", "1"}, "unknown option '--cash'"},
        NeedCase{{"check", "version"}, "check takes no more: 'version'"},
        NeedCase{{"restore", "a", "b"}, "restore takes no more: 'b'"},
        NeedCase{{"erase"}, "unknown command 'erase'"}));

// Every command shows in the usage, in the registry's order, with each option it declares:
// what the parser takes is what the help says.
TEST(Registry, TheUsageShowsEveryCommandAndOption) {
  const std::string usage = UsageText();
  std::set<std::string_view> names;
  std::size_t last = 0;
  for (const Command* command : Registry()) {
    EXPECT_TRUE(names.insert(command->name).second) << command->name << " declared twice";
    EXPECT_NE(command->run, nullptr) << command->name;
    EXPECT_FALSE(command->summary.empty()) << command->name;
    // The trailing space keeps a name from matching the start of a longer one, and so requires the
    // usage to put a space after each command's name.
    const std::size_t at = usage.find("quillmarch-cli " + std::string(command->name) + ' ');
    // This has to stop the test, because substr below throws when it is given npos as its start.
    ASSERT_NE(at, std::string::npos) << command->name;
    // The comparison is strict and last starts at 0, so the usage must have some text before its
    // first command.
    EXPECT_GT(at, last) << command->name << " is out of the registry's order";
    last = at;
    // A command's part runs up to the next "quillmarch-cli". For the last command end is npos, and
    // substr clamps the huge length to the end of the text.
    const std::size_t end = usage.find("quillmarch-cli", at + 1);
    const std::string line = usage.substr(at, end - at);
    for (const OptionGroup* group : command->groups) {
      for (const Option& option : group->options) {
        // An option that takes a value must be followed by a space, so "--to" is not found in
        // "--to-offline" by mistake.
        EXPECT_NE(line.find(std::string(option.name) + (option.value.empty() ? "" : " ")),
                  std::string::npos)
            << command->name << ' ' << option.name;
      }
    }
    EXPECT_NE(HelpText().find("  " + std::string(command->name) + ' '), std::string::npos)
        << command->name << "'s summary";
  }
}

TEST(JsonWriter, PutsCommasAndEscapesAndEndsTheOutermostLine) {
  std::ostringstream out;
  JsonWriter json(out);
  json.BeginObject().Key("a\"b").String("tab\there").Key("list").BeginArray();
  // Covers each kind of array element in a row, since the comma depends on what came before. Raw
  // text goes in as given, so 1e+5 keeps its spelling, and a missing string becomes null. The
  // inner object and arrays close without a line break; the one "\n" comes with the last
  // EndObject.
  json.Number(-3).Bool(false).Null().StringOrNull(std::nullopt).Raw("1e+5");
  json.BeginObject().EndObject().Strings({"x", "y"});
  json.EndArray().Key("empty").BeginArray().EndArray().EndObject();
  EXPECT_EQ(out.str(),
            R"({"a\"b":"tab\there","list":[-3,false,null,null,1e+5,{},["x","y"]],"empty":[]})"
            "\n");
}

}  // namespace
}  // namespace quillmarch::cli
