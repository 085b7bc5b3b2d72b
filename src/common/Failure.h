#pragma once

#include <stdexcept>
#include <string>

namespace quillmarch {

// Every failure the program reports carries one message and nothing else. The commands let
// it pass; the window or the command line shows it.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Applies the full-stop rule of the failure report: a message whose last byte is above '.'
// (a letter, a digit, ':' or '?', or the last byte of any non-ASCII character) gains a '.'.
std::string WithFullStop(std::string message);

}  // namespace quillmarch
