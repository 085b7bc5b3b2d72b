#include "encoding/ConvertText.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "common/Failure.h"

namespace quillmarch {
namespace {

// Input reaches iconv in pieces of this size and output leaves it in pieces of this size.
constexpr std::size_t kPiece = 4096;

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);  // NOLINT: iconv's own sentinel
constexpr std::size_t kIconvError = static_cast<std::size_t>(-1);

class Descriptor {
 public:
  Descriptor(const char* toEncoding, const char* fromEncoding)
      : cd_(iconv_open(toEncoding, fromEncoding)) {}
  ~Descriptor() {
    if (IsOpen()) iconv_close(cd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool IsOpen() const { return cd_ != kNoDescriptor; }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

std::string UpperCase(std::string_view name) {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

bool NamesUtf16(std::string_view name) {
  const std::string upper = UpperCase(name);
  return upper.find("UTF-16") != std::string::npos || upper.find("UCS-2") != std::string::npos;
}

#if !QUILLMARCH_HAVE_ICONVCTL
// glibc's iconv has no discard mode, so the conversion itself steps over what GNU libiconv
// would discard: a character the target lacks is skipped whole, and input that the source
// encoding rejects is skipped one code unit at a time.
class DiscardEmulation {
 public:
  explicit DiscardEmulation(const char* fromEncoding)
      : fromEncoding_(fromEncoding), unitSize_(CodeUnitSize(fromEncoding)) {}

  // How many bytes to skip at `at`, where iconv stopped with EILSEQ.
  std::size_t SkipLength(char* at, std::size_t left) {
    if (!probe_) probe_.emplace("UTF-32LE", fromEncoding_);
    if (probe_->IsOpen()) {
      // A character that decodes on its own is valid in the source: the target lacks it.
      iconv(probe_->get(), nullptr, nullptr, nullptr, nullptr);
      char* in = at;
      std::size_t inLeft = left;
      std::array<char, 4> one{};
      char* out = one.data();
      std::size_t room = one.size();
      iconv(probe_->get(), &in, &inLeft, &out, &room);
      if (out != one.data() && inLeft < left) return left - inLeft;
    }
    return std::min(unitSize_, left);
  }

 private:
  static std::size_t CodeUnitSize(std::string_view name) {
    if (NamesUtf16(name)) return 2;
    const std::string upper = UpperCase(name);
    if (upper.find("UTF-32") != std::string::npos || upper.find("UCS-4") != std::string::npos)
      return 4;
    return 1;
  }

  const char* fromEncoding_;
  std::size_t unitSize_;
  std::optional<Descriptor> probe_;
};
#endif

// One conversion: feeds the input to iconv in pieces, carrying a character cut by a piece
// border over to the next piece, and appends every converted byte to the output.
class Conversion {
 public:
  Conversion(iconv_t cd, [[maybe_unused]] const char* fromEncoding, std::string& output)
      : cd_(cd),
        output_(output)
#if !QUILLMARCH_HAVE_ICONVCTL
        ,
        discard_(fromEncoding)
#endif
  {
  }

  void ConvertStream(std::string_view input) {
    carryCount_ = 0;
    std::size_t position = 0;
    for (;;) {
      lastReadCount_ = std::min(kPiece, input.size() - position);
      if (lastReadCount_ == 0) break;
      std::memcpy(ReadBuffer(), input.data() + position, lastReadCount_);
      position += lastReadCount_;
      // The carried bytes end exactly where the read buffer begins.
      inputPointer_ = ReadBuffer() - carryCount_;
      inputCount_ = carryCount_ + lastReadCount_;
      carryCount_ = 0;
      while (inputCount_ > 0) {
        if (ConvertStep() == Answer::kStop) break;
      }
    }
    if (carryCount_ != 0) throw Failure("incomplete character or shift sequence");
    // A null input asks iconv for the bytes that return the target to its initial state.
    inputPointer_ = nullptr;
    inputCount_ = 0;
    ConvertStep();
  }

 private:
  enum class Answer { kGoOn, kStop };

  char* ReadBuffer() { return window_.data() + kPiece; }

  Answer ConvertStep() {
    std::array<char, kPiece> buffer;  // NOLINT: filled by iconv before it is read
    char* outputPointer = buffer.data();
    std::size_t outputRoom = buffer.size();
    const std::size_t result =
        iconv(cd_, &inputPointer_, &inputCount_, &outputPointer, &outputRoom);
    const int error = errno;
    output_.append(buffer.data(), static_cast<std::size_t>(outputPointer - buffer.data()));
    if (result != kIconvError) return Answer::kGoOn;
    switch (error) {
      case E2BIG:
        return Answer::kGoOn;
      case EINVAL:
        if (lastReadCount_ != 0 && inputCount_ <= kPiece) {
          std::memmove(ReadBuffer() - inputCount_, inputPointer_, inputCount_);
          carryCount_ = inputCount_;
          return Answer::kStop;
        }
        throw Failure("incomplete character or shift sequence");
      case EILSEQ:
#if !QUILLMARCH_HAVE_ICONVCTL
        if (inputPointer_ != nullptr && inputCount_ > 0) {
          const std::size_t skip = discard_.SkipLength(inputPointer_, inputCount_);
          inputPointer_ += skip;
          inputCount_ -= skip;
          return Answer::kGoOn;
        }
#endif
        throw Failure("cannot convert");
      default:
        throw Failure("unknown error");
    }
  }

  iconv_t cd_;
  std::string& output_;
#if !QUILLMARCH_HAVE_ICONVCTL
  DiscardEmulation discard_;
#endif
  // The carry area (first half) directly followed by the read buffer (second half).
  std::array<char, 2 * kPiece> window_{};
  char* inputPointer_ = nullptr;
  std::size_t inputCount_ = 0;
  std::size_t lastReadCount_ = 0;
  std::size_t carryCount_ = 0;
};

// The result's size for mostly ASCII text, so that big saves are converted into one block
// instead of a chain of ever larger copies.
std::size_t ExpectedSize(std::size_t inputSize, const char* fromEncoding, const char* toEncoding) {
  const bool from16 = NamesUtf16(fromEncoding);
  const bool to16 = NamesUtf16(toEncoding);
  if (from16 == to16) return inputSize;
  return to16 ? inputSize * 2 : inputSize / 2;
}

}  // namespace

std::string ConvertText(std::string_view text, const char* fromEncoding, const char* toEncoding) {
  Descriptor descriptor(toEncoding, fromEncoding);
  if (!descriptor.IsOpen()) throw Failure("internal error");
#if QUILLMARCH_HAVE_ICONVCTL
  int discard = 1;
  iconvctl(descriptor.get(), ICONV_SET_DISCARD_ILSEQ, &discard);
#endif
  iconv(descriptor.get(), nullptr, nullptr, nullptr, nullptr);

  std::string output;
  output.reserve(ExpectedSize(text.size(), fromEncoding, toEncoding));
  Conversion conversion(descriptor.get(), fromEncoding, output);
  conversion.ConvertStream(text);
  return output;
}

}  // namespace quillmarch
