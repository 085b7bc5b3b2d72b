/*
 * Parses JSON by recursive descent into a Json tree, and reads little integers off the front of a
 * byte view. Parser keeps one cursor, at_, which its methods only move forward; Document starts
 * Value, which picks a branch by the first character and calls itself for members and items. A
 * refusal travels up as nullopt, so a partial tree never reaches the caller.
 */
#include "Json.h"

#include <cctype>

#include "save/Json.h"

namespace quillmarch::fuzz {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<Json> Document() {
    std::optional<Json> value = Value(0);
    SkipSpace();
    // Anything left after the value refuses the text: in `01`, Number stops after the 0 and the 1
    // fails here.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  // Value recurses once per nesting level, so this bounds the stack: the outermost value has depth
  // 0, and a value inside 201 containers is refused.
  static constexpr int kMaxDepth = 200;

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Skips no space and moves the cursor only on a match, so words can be tried one after another.
  // A remainder shorter than the word compares unequal.
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    const std::size_t begin = at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c < 0x20) return std::nullopt;
      if (c == '\\') {
        // Stepping onto the escaped character here keeps the quote in `\"` from ending the loop.
        if (++at_ >= text_.size()) return std::nullopt;
        const char e = text_[at_];
        if (e == 'u') {
          for (int i = 1; i <= 4; ++i) {
            if (at_ + static_cast<std::size_t>(i) >= text_.size() ||
                !std::isxdigit(
                    static_cast<unsigned char>(text_[at_ + static_cast<std::size_t>(i)])))
              return std::nullopt;
          }
          at_ += 4;
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return std::nullopt;
        }
      }
      ++at_;
    }
    if (at_ >= text_.size()) return std::nullopt;
    const std::string_view raw = text_.substr(begin, at_ - begin);
    ++at_;
    return DecodeJsonString(raw);
  }

  std::optional<Json> Number() {
    const std::size_t begin = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else {
      if (at_ >= text_.size() || !Digit(text_[at_])) return std::nullopt;
      while (at_ < text_.size() && Digit(text_[at_])) ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (at_ >= text_.size() || !Digit(text_[at_])) return std::nullopt;
      while (at_ < text_.size() && Digit(text_[at_])) ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (at_ >= text_.size() || !Digit(text_[at_])) return std::nullopt;
      while (at_ < text_.size() && Digit(text_[at_])) ++at_;
    }
    Json number;
    number.kind = Json::Kind::kNumber;
    number.text = std::string(text_.substr(begin, at_ - begin));
    return number;
  }

  std::optional<Json> Value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    SkipSpace();
    if (at_ >= text_.size()) return std::nullopt;
    Json value;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      value.kind = Json::Kind::kObject;
      if (Take('}')) return value;
      do {
        std::optional<std::string> key = String();
        if (!key || !Take(':')) return std::nullopt;
        std::optional<Json> member = Value(depth + 1);
        if (!member) return std::nullopt;
        // Keys and items grow together, so keys[i] names items[i]; repeated names are all kept.
        value.keys.push_back(std::move(*key));
        value.items.push_back(std::move(*member));
      } while (Take(','));
      return Take('}') ? std::optional<Json>(std::move(value)) : std::nullopt;
    }
    if (c == '[') {
      ++at_;
      value.kind = Json::Kind::kArray;
      if (Take(']')) return value;
      // After a comma another item must follow: in `[1,]` Value meets the bracket, falls through
      // to Number and fails.
      do {
        std::optional<Json> item = Value(depth + 1);
        if (!item) return std::nullopt;
        value.items.push_back(std::move(*item));
      } while (Take(','));
      return Take(']') ? std::optional<Json>(std::move(value)) : std::nullopt;
    }
    if (c == '"') {
      std::optional<std::string> text = String();
      if (!text) return std::nullopt;
      value.kind = Json::Kind::kString;
      value.text = std::move(*text);
      return value;
    }
    for (const std::string_view word : {"true", "false"}) {
      if (Literal(word)) {
        value.kind = Json::Kind::kBool;
        value.text = std::string(word);
        return value;
      }
    }
    if (Literal("null")) return value;
    return Number();
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// Compares numbers by spelling and members by position: 1.0 differs from 1, and reordered keys
// make objects unequal.
bool operator==(const Json& a, const Json& b) {
  return a.kind == b.kind && a.text == b.text && a.keys == b.keys && a.items == b.items;
}

std::optional<Json> ParseJson(std::string_view text) { return Parser(text).Document(); }

// Builds the number low byte first: 0x34, 0x12 gives 0x1234. Input that runs out leaves the higher
// bytes zero, so an empty view gives 0. Keep `bytes` at 8 or fewer, as a further shift would reach
// the width of the result.
std::uint64_t Take(std::string_view& input, std::size_t bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes && !input.empty(); ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(input[0])) << (8 * i);
    input.remove_prefix(1);
  }
  return value;
}

}  // namespace quillmarch::fuzz
