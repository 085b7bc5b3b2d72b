#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmarch {

// Every failure the program reports: a message in plain words that names the file and says
// what is wrong (and, where it knows, what was left unchanged), and maybe the system's or the
// library's own words for a bug report. The commands let it pass; the window or the command
// line shows it.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, std::string detail = {});

  const std::string& Message() const { return message_; }
  const std::string& Detail() const { return detail_; }
  // The same failure with a sentence after its message's own words (before the sentence that
  // says nothing was changed, where it has one).
  Failure Adding(std::string_view sentence) const;
  // The same with `words` run on after its message's own words (": add --replace to ...").
  Failure Continued(std::string_view words) const;
  // The same failure saying that no file was changed (kNothingChanged), where that is true: a
  // refusal before the first byte of any file, or a change put back whole. Once only.
  Failure NothingChanged() const;
  // The same, said by this failure itself, as it passes a guard that knows no file was changed
  // yet (caught by reference and thrown on, it keeps its kind).
  void SayNothingChanged();

  // The message, then the detail on a line of its own.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  void Compose();

  std::string words_;  // the message's own words
  bool nothingChanged_ = false;
  std::string message_;  // the words, then what SayNothingChanged says
  std::string detail_;
  std::string what_;
};

// The one sentence that tells a player no file was changed.
inline constexpr std::string_view kNothingChanged = "Nothing was changed.";

// Applies the full-stop rule of the failure report: a message whose last byte is above '.'
// (a letter, a digit, ':' or '?', or the last byte of any non-ASCII character) gains a '.'.
std::string WithFullStop(std::string message);

// What a front end shows of a failure: the message with its full stop, then the detail on a
// line of its own. Any other exception shows its own text.
std::string ShownText(const std::exception& failure);
// The two parts apart, for a window that shows the detail on request: the message with its
// full stop (any other exception's own text), and the detail ("" where there is none).
std::string ShownMessage(const std::exception& failure);
std::string ShownDetail(const std::exception& failure);

}  // namespace quillmarch
