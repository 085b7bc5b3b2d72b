#include "save/JsonGrammar.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "save/Json.h"
#include "save/JsonPath.h"
#include "save/Text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmarch {
namespace {

constexpr bool IsWordUnit(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '$';
}

std::string Hex4(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "U+";
  const int digits = c > 0xFFFF ? 6 : 4;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += kHex[(c >> shift) & 0xF];
  return text;
}

// A character as a message names it: printable ASCII quoted, the rest by name and number.
std::string CharacterName(char32_t c) {
  struct Named {
    char32_t c;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {0x00, "a NUL character"},     {0x09, "a tab"},
      {0x22, "a quotation mark"},    {0x0A, "a line break"},
      {0x0B, "a vertical tab"},      {0x0C, "a form feed"},
      {0x0D, "a carriage return"},   {0xA0, "a no-break space"},
      {0x2028, "a line separator"},  {0x2029, "a paragraph separator"},
      {0xFEFF, "a byte-order mark"},
  };
  for (const Named& named : kNames) {
    if (named.c == c) return std::string(named.name) + " (" + Hex4(c) + ")";
  }
  if (c > 0x20 && c < 0x7F) return "\"" + std::string(1, static_cast<char>(c)) + "\"";
  return "the character " + Hex4(c);
}

// Characters some readers take as white space; JSON.parse does not.
constexpr bool LooksLikeSpace(char32_t c) {
  return c == 0x0B || c == 0x0C || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

template <typename E>
class GrammarWalk {
 public:
  GrammarWalk(const CodeUnits<E>& text, JsonIndex* index)
      : text_(text), size_(text.size()), index_(index) {}

  JsonGrammarVerdict Run() {
    JsonGrammarVerdict verdict;
    bool around = false;
    at_ = Spaces(at_, around);
    if (at_ == size_) {
      Fail(at_, size_ == 0 ? "no text at all" : "white space alone, no value");
    } else if (Walk()) {
      at_ = Spaces(at_, around);
      if (at_ != size_) {
        Fail(at_, IsComment(at_) ? "a comment, which JSON does not allow"
                                 : CharacterAt(at_) + " after the end of the value");
      }
    }
    verdict.fault = std::move(fault_);
    verdict.compact = !spaced_;
    return verdict;
  }

 private:
  // An open object or array, and where in it the walk is.
  struct Frame {
    bool object;
    bool inMember = false;  // a member's name, or an element, has begun since the last comma
    std::size_t index = 0;
    std::size_t nameBegin = 0;  // the member's name, its quotation marks included
    std::size_t nameEnd = 0;
    // Listed for the index (the top levels alone): where the container and its value now
    // being walked begin, and what it holds so far.
    bool listed = false;
    std::size_t begin = 0;
    std::size_t valueBegin = 0;
    std::vector<JsonMember> members;
    std::vector<JsonSpan> elements;
  };

  // The containers at these depths are listed as the walk passes them: the top value, the
  // company and its members, the rest of a save's lookups list what they reach.
  static constexpr std::size_t kListedDepth = 3;

  // The name of the member a frame is at, decoded.
  std::string NameOf(const Frame& frame) const {
    return DecodeJsonString(text_.ToUtf8(frame.nameBegin + 1, frame.nameEnd - 1));
  }

  // The value the innermost container is at ends at `end`: it is listed.
  void Ended(std::size_t end) {
    if (frames_.empty() || !frames_.back().listed) return;
    Frame& frame = frames_.back();
    constexpr std::size_t kUnit = E::kUnitBytes;
    if (!frame.object) {
      frame.elements.push_back({frame.valueBegin * kUnit, end * kUnit});
      return;
    }
    frame.members.push_back({NameOf(frame), frame.valueBegin * kUnit, end * kUnit,
                             text_[frame.valueBegin] == '"', frame.nameBegin * kUnit});
  }

  // The innermost container closes at at_: it goes into the index, and it ends a value of
  // the one around it.
  void Close() {
    if (frames_.back().listed) {
      Frame& frame = frames_.back();
      if (frame.object)
        index_->objects.emplace(frame.begin * E::kUnitBytes, std::move(frame.members));
      else
        index_->arrays.emplace(frame.begin * E::kUnitBytes, std::move(frame.elements));
    }
    frames_.pop_back();
    Ended(at_);
  }

  // Walks one whole value from at_: false where the text breaks the grammar (fault_ says how).
  bool Walk() {
    if (!Value()) return false;
    while (!frames_.empty()) {
      if (opened_) {
        // An object or array just opened: its first value (after its first name).
        opened_ = false;
        if (!Value()) return false;
        continue;
      }
      if (!AfterValue()) return false;
    }
    return true;
  }

  // After a value inside the innermost container: a comma and the next value, or its end.
  bool AfterValue() {
    at_ = Spaces(at_, spaced_);
    if (at_ == size_) return CutShort();
    const char32_t c = text_[at_];
    Frame& frame = frames_.back();
    if (c == U',') {
      ++frame.index;
      frame.inMember = false;
      at_ = Spaces(at_ + 1, spaced_);
      return frame.object ? AfterComma() : ElementAfterComma();
    }
    if (c == (frame.object ? U'}' : U']')) {
      ++at_;
      Close();
      return true;
    }
    if (c == U'}' || c == U']')
      return Fail(at_, CharacterAt(at_) + " where " + (frame.object ? "\"}\"" : "\"]\"") +
                           " should close the " + (frame.object ? "object" : "array"));
    return NoCommaOrClose();
  }

  bool IsComment(std::size_t at) const {
    return text_[at] == '/' && at + 1 < size_ && (text_[at + 1] == '/' || text_[at + 1] == '*');
  }

  // What stands after a value where a comma or the closing bracket should.
  bool NoCommaOrClose() {
    if (IsComment(at_)) return Fail(at_, "a comment, which JSON does not allow");
    const char32_t before = text_[at_ - 1];
    const char32_t c = text_[at_];
    if ((IsDigit(before) || before == '.') && (IsWordUnit(c) || c == '.'))
      return Fail(at_, CharacterAt(at_) + " inside a number");
    return Fail(at_, "a missing comma before " + CharacterAt(at_));
  }

  bool ElementAfterComma() {
    if (at_ < size_ && text_[at_] == ']') return Fail(at_, "a trailing comma");
    return Value();
  }

  bool AfterComma() {
    if (at_ < size_ && text_[at_] == '}') return Fail(at_, "a trailing comma");
    return MemberName() && Value();
  }

  // A member's name and its colon, white space after it skipped.
  bool MemberName() {
    if (at_ == size_) return CutShort();
    const char32_t c = text_[at_];
    if (c != '"') {
      if (IsComment(at_)) return Fail(at_, "a comment, which JSON does not allow");
      if (c == '\'') return Fail(at_, "a single quotation mark, where JSON takes only double ones");
      if (IsWordUnit(c)) return Fail(at_, "a member's name without quotation marks");
      return Fail(at_, CharacterAt(at_) + " where a member's name should be");
    }
    Frame& frame = frames_.back();
    frame.nameBegin = at_;
    if (!String()) return false;
    frame.nameEnd = at_;
    frame.inMember = true;
    at_ = Spaces(at_, spaced_);
    if (at_ == size_) return CutShort();
    if (text_[at_] != ':') return Fail(at_, "a missing colon after the member's name");
    at_ = Spaces(at_ + 1, spaced_);
    return true;
  }

  // One value from at_; an object or array is only opened, and Walk goes on with the rest.
  bool Value() {
    if (at_ == size_) return CutShort();
    const char32_t c = text_[at_];
    if (!frames_.empty()) {
      frames_.back().inMember = true;
      frames_.back().valueBegin = at_;
    }
    if (c == '{' || c == '[') return Open(c == '{');
    bool scalar = false;
    if (c == '"')
      scalar = String();
    else if (c == '-' || IsDigit(c))
      scalar = Number();
    else if (IsWordUnit(c))
      scalar = Word();
    else
      return NoValue(c);
    if (scalar) Ended(at_);
    return scalar;
  }

  // Opens an object or array; Walk reads its first value, so that no nesting recurses.
  bool Open(bool object) {
    Frame& frame = frames_.emplace_back();
    frame.object = object;
    frame.listed = index_ != nullptr && frames_.size() <= kListedDepth;
    frame.begin = at_;
    at_ = Spaces(at_ + 1, spaced_);
    if (at_ < size_ && text_[at_] == (object ? U'}' : U']')) {
      ++at_;
      Close();
      return true;
    }
    opened_ = true;
    return !object || MemberName();
  }

  bool NoValue(char32_t c) {
    if (c == ',') return Fail(at_, "a comma where a value should be");
    if (c == '}' || c == ']') return Fail(at_, CharacterAt(at_) + " where a value should be");
    if (c == '\'') return Fail(at_, "a single quotation mark, where JSON takes only double ones");
    if (c == '+') return Fail(at_, "a number with a plus sign");
    if (c == '.') return Fail(at_, "a number without a digit before its full stop");
    if (IsComment(at_)) return Fail(at_, "a comment, which JSON does not allow");
    return Fail(at_, CharacterAt(at_) + " where a value should be");
  }

  bool Word() {
    std::size_t end = at_;
    while (end < size_ && IsWordUnit(text_[end])) ++end;
    std::string word;
    for (std::size_t i = at_; i < end && word.size() < 24; ++i) word += static_cast<char>(text_[i]);
    for (const std::string_view literal : {"true", "false", "null"}) {
      if (word == literal) {
        at_ = end;
        return true;
      }
    }
    for (const std::string_view literal : {"true", "false", "null"}) {
      if (literal.starts_with(word)) return Fail(at_, "the cut word \"" + word + "\"");
    }
    return Fail(at_, "the word \"" + word + "\", which is no JSON value");
  }

  std::size_t Digits(std::size_t at) const {
    while (at < size_ && IsDigit(text_[at])) ++at;
    return at;
  }

  bool Number() {
    std::size_t at = at_;
    if (text_[at] == '-') {
      if (++at == size_) return CutShort();
      if (!IsDigit(text_[at])) return Fail(at_, "a minus sign without a number after it");
    }
    if (text_[at] == '0') {
      if (++at < size_ && IsDigit(text_[at])) return Fail(at_, "a number with a leading zero");
    } else {
      at = Digits(at);
    }
    if (at < size_ && text_[at] == '.') {
      const std::size_t fraction = Digits(at + 1);
      if (fraction == at + 1) return Fail(at_, "a number with no digit after its full stop");
      at = fraction;
    }
    if (at < size_ && (text_[at] == 'e' || text_[at] == 'E')) {
      ++at;
      if (at < size_ && (text_[at] == '+' || text_[at] == '-')) ++at;
      const std::size_t exponent = Digits(at);
      if (exponent == at) return Fail(at_, "a number with no digit in its exponent");
      at = exponent;
    }
    at_ = at;
    return true;
  }

  // The first unit from `at` on that a string's scan must look at: a quotation mark, a
  // backslash, a control character, and in UTF-8 any byte of a sequence beyond ASCII.
  std::size_t PlainRun(std::size_t at) const {
#if defined(__SSE2__)
    const unsigned char* data = text_.data();
    if constexpr (E::kUnitBytes == 2) {
      const __m128i quote = _mm_set1_epi16('"');
      const __m128i backslash = _mm_set1_epi16('\\');
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xFFE0));
      for (; at + 8 <= size_; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at * 2));
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)),
            _mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128()));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
      }
    } else {
      const __m128i quote = _mm_set1_epi8('"');
      const __m128i backslash = _mm_set1_epi8('\\');
      const __m128i high = _mm_set1_epi8(static_cast<char>(0xE0));
      for (; at + 16 <= size_; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmpeq_epi8(_mm_and_si128(bytes, high), _mm_setzero_si128()));
        // A byte above 0x7F has its high bit: movemask takes it as it is.
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop) | _mm_movemask_epi8(bytes));
        if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
      }
    }
#endif
    while (at < size_) {
      const char32_t c = text_[at];
      if (c == '"' || c == '\\' || c < 0x20 || (CodeUnits<E>::kUtf8 && c >= 0x80)) return at;
      ++at;
    }
    return at;
  }

  // The string whose opening quotation mark is at at_.
  bool String() {
    std::size_t at = at_ + 1;
    for (;;) {
      at = PlainRun(at);
      if (at == size_) return CutShort();
      const char32_t c = text_[at];
      if (c == '"') break;
      if (c == '\\') {
        if (!Escape(at)) return false;
        at += text_[at + 1] == 'u' ? std::size_t{6} : std::size_t{2};
      } else if (c < 0x20) {
        return Fail(at, CharacterName(c) + " inside a text, where JSON needs an escape");
      } else if (!Utf8Character(at)) {
        return false;
      }
    }
    at_ = at + 1;
    return true;
  }

  // The UTF-8 sequence at `at` (`at` moves past it).
  bool Utf8Character(std::size_t& at) {
    if constexpr (CodeUnits<E>::kUtf8) {
      const std::string_view bytes = text_.Bytes(0, size_);
      const Utf8Sequence sequence = DecodeUtf8At(bytes, at);
      if (sequence.kind == Utf8Sequence::Kind::kCut) return CutShort();
      if (sequence.kind == Utf8Sequence::Kind::kInvalid)
        return Fail(at, "bytes that are no UTF-8 text");
      at += sequence.length;
    } else {
      ++at;
    }
    return true;
  }

  bool Escape(std::size_t at) {
    if (at + 1 == size_) return CutShort();
    const char32_t c = text_[at + 1];
    if (c == 'u') {
      for (std::size_t i = at + 2; i < at + 6; ++i) {
        if (i == size_) return CutShort();
        const char32_t h = text_[i];
        if (!IsDigit(h) && !(h >= 'a' && h <= 'f') && !(h >= 'A' && h <= 'F'))
          return Fail(at, "the escape \\u without four hexadecimal digits after it");
      }
      return true;
    }
    if (c < 0x80 &&
        std::string_view("\"\\/bfnrt").find(static_cast<char>(c)) != std::string_view::npos)
      return true;
    if (c > 0x20 && c < 0x7F)
      return Fail(at, "the escape \\" + std::string(1, static_cast<char>(c)) +
                          ", which JSON does not have");
    return Fail(at, "a backslash before " + CharacterAt(at + 1) + ", which JSON does not escape");
  }

  std::size_t Spaces(std::size_t at, bool& spaced) const {
    const std::size_t from = at;
    while (at < size_ && IsJsonSpace(text_[at])) ++at;
    if (at != from) spaced = true;
    return at;
  }

  // The character at `at`, decoded (UTF-8 sequences whole, UTF-16 units one by one).
  char32_t DecodedAt(std::size_t at) const {
    if constexpr (CodeUnits<E>::kUtf8) {
      const Utf8Sequence sequence = DecodeUtf8At(text_.Bytes(0, size_), at);
      if (sequence.kind == Utf8Sequence::Kind::kCharacter) return sequence.codePoint;
      return 0xFFFD;
    } else {
      return text_[at];
    }
  }

  std::string CharacterAt(std::size_t at) const {
    const char32_t c = DecodedAt(at);
    if constexpr (CodeUnits<E>::kUtf8) {
      if (c == 0xFFFD && text_[at] >= 0x80) return "bytes that are no UTF-8 text";
    }
    std::string name = CharacterName(c);
    if (LooksLikeSpace(c)) name += ", which JSON does not take as white space";
    return name;
  }

  bool CutShort() { return Fail(size_, "the text ends too early (cut short)"); }

  bool Fail(std::size_t at, std::string what) {
    JsonFault fault;
    fault.unit = at;
    fault.what = std::move(what);
    for (std::size_t i = 0; i < at && i < size_; ++i) {
      const char32_t c = text_[i];
      if (c == '\n') {
        ++fault.line;
        fault.column = 1;
      } else if (!CodeUnits<E>::kUtf8 || (c & 0xC0) != 0x80) {
        ++fault.column;
      }
    }
    fault.path = PathOf();
    fault_ = std::move(fault);
    return false;
  }

  std::string PathOf() const {
    JsonPath path;
    std::vector<bool> indexes;
    for (const Frame& frame : frames_) {
      if (!frame.inMember) break;
      if (frame.object) {
        path.push_back({NameOf(frame), false});
      } else {
        path.push_back({std::to_string(frame.index), true});
      }
      indexes.push_back(!frame.object);
    }
    return path.empty() ? std::string() : PathText(path, indexes);
  }

  const CodeUnits<E>& text_;
  std::size_t size_;
  JsonIndex* index_;
  std::size_t at_ = 0;
  std::vector<Frame> frames_;
  std::optional<JsonFault> fault_;
  bool spaced_ = false;
  bool opened_ = false;
};

}  // namespace

JsonGrammarVerdict CheckJsonGrammar(EncodedText text, JsonIndex* index) {
  if (text.encoding == TextEncoding::kUtf16Le && text.bytes.size() % 2 != 0) {
    JsonGrammarVerdict verdict;
    verdict.fault =
        JsonFault{text.bytes.size() / 2, 1, 1, "an odd number of bytes for UTF-16 text", {}};
    return verdict;
  }
  JsonGrammarVerdict verdict =
      WithUnits(text, [&](const auto& units) { return GrammarWalk(units, index).Run(); });
  // A text that is no JSON has no index: a lookup would list what it is asked for anew.
  if (verdict.fault && index != nullptr) *index = {};
  return verdict;
}

std::string FaultPlace(const JsonFault& fault) {
  return fault.what + " at line " + std::to_string(fault.line) + ", column " +
         std::to_string(fault.column);
}

std::string FaultText(const JsonFault& fault) {
  std::string text = FaultPlace(fault);
  if (!fault.path.empty()) text += " (" + fault.path + ")";
  return text;
}

}  // namespace quillmarch
