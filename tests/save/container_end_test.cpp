#include "save/ContainerEnd.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "encoding/Utf8.h"

namespace quillmarch {
namespace {

// The rule read one unit at a time, as plainly as it can be written.
template <typename E>
std::optional<std::size_t> ContainerEndByUnits(const CodeUnits<E>& text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return i + 1;
    }
  }
  return std::nullopt;
}

// The block scan's answer, checked against the unit rule in both encodings.
std::optional<std::size_t> Checked(const std::string& utf8) {
  const std::string utf16 = Utf16LeOfUtf8(utf8);
  const CodeUnits<Utf16LeUnits> utf16Units(utf16);
  EXPECT_EQ(json_scan::ContainerEnd(utf16Units, 0), ContainerEndByUnits(utf16Units)) << utf8;
  const CodeUnits<Utf8Units> utf8Units(utf8);
  const std::optional<std::size_t> end = json_scan::ContainerEnd(utf8Units, 0);
  EXPECT_EQ(end, ContainerEndByUnits(utf8Units)) << utf8;
  return end;
}

// Texts where what matters falls on the edge of a 64-unit block.
struct EdgeCase {
  const char* name;
  std::string text;
  std::optional<std::size_t> end;
};

std::string Pad(std::size_t units) { return std::string(units, 'a'); }

class ContainerEndEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(ContainerEndEdges, AgreesWithTheUnitRule) {
  EXPECT_EQ(Checked(GetParam().text), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ContainerEndEdges,
    testing::Values(EdgeCase{"Short", "[1,2]", 5},
                    EdgeCase{"EndsOnLastUnitOfBlock", "[\"" + Pad(60) + "\"]", 64},
                    EdgeCase{"EndsOnFirstUnitOfNextBlock", "[\"" + Pad(61) + "\"]", 65},
                    EdgeCase{"StringOverBlockEdge", "[\"" + Pad(100) + "]\"]", 105},
                    EdgeCase{"EscapeOnLastUnitOfBlock", "[\"" + Pad(61) + "\\\"]\"]", 68},
                    EdgeCase{"EscapedBackslashBeforeQuote", "[\"" + Pad(70) + "\\\\\"]", 76},
                    EdgeCase{"BracketsInStrings", "{\"a]\":\"}}}\",\"b\":[[]]}", 21},
                    EdgeCase{"DeepOverManyBlocks", std::string(100, '[') + std::string(100, ']'),
                             200},
                    EdgeCase{"Unclosed", "[" + std::string(130, '['), std::nullopt},
                    EdgeCase{"UnclosedString", "[\"" + Pad(140) + "]", std::nullopt},
                    EdgeCase{"EscapeAtTheVeryEnd", "[\"" + Pad(62) + "\\", std::nullopt},
                    EdgeCase{"BackslashOutsideStrings", "[\\\"" + Pad(70) + "\"]", 75}),
    [](const testing::TestParamInfo<EdgeCase>& param) { return std::string(param.param.name); });

// Random texts of the units the scan stops at, with some plain ones and some beyond ASCII:
// the block scan agrees with the unit rule wherever the container starts.
TEST(ContainerEnd, AgreesWithTheUnitRuleOnRandomTexts) {
  std::mt19937 random(20261217);
  const std::string units = "\"\\{}[]a ";
  for (int round = 0; round < 3000; ++round) {
    std::string text = "[";
    const std::size_t length = random() % 400;
    for (std::size_t i = 0; i < length; ++i) {
      if (random() % 16 == 0)
        text += "\xC3\xA9";  // one unit in UTF-16, two in UTF-8
      else
        text += units[random() % units.size()];
    }
    Checked(text);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace quillmarch
