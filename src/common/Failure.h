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
  // The same failure with a sentence after its message ("Nothing was changed.").
  Failure Adding(std::string_view sentence) const;

 private:
  std::string message_;
  std::string detail_;
};

// Applies the full-stop rule of the failure report: a message whose last byte is above '.'
// (a letter, a digit, ':' or '?', or the last byte of any non-ASCII character) gains a '.'.
std::string WithFullStop(std::string message);

// What a front end shows of a failure: the message with its full stop, then the detail on a
// line of its own. Any other exception shows its own text.
std::string ShownText(const std::exception& failure);

}  // namespace quillmarch
