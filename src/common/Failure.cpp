#include "common/Failure.h"

namespace quillmarch {
namespace {

// Words ended as a sentence, so that another may follow: a full stop after a closing quotation
// mark or bracket too, where the report's own rule would leave it out.
std::string Ended(const std::string& words) {
  if (!words.empty() && (words.back() == '.' || words.back() == '?' || words.back() == '!'))
    return words;
  return words + '.';
}

}  // namespace

Failure::Failure(const std::string& message, std::string detail)
    : std::runtime_error(message), words_(message), detail_(std::move(detail)) {
  // A message given with the sentence already is taken as saying it.
  if (words_.ends_with(kNothingChanged)) {
    words_.resize(words_.size() - kNothingChanged.size());
    while (!words_.empty() && words_.back() == ' ') words_.pop_back();
    nothingChanged_ = true;
  }
  Compose();
}

void Failure::Compose() {
  message_ = nothingChanged_ ? Ended(words_) + " " + std::string(kNothingChanged) : words_;
  what_ = detail_.empty() ? message_ : message_ + "\n" + detail_;
}

Failure Failure::Continued(std::string_view words) const {
  Failure continued = *this;
  continued.words_ += words;
  continued.Compose();
  return continued;
}

Failure Failure::Adding(std::string_view sentence) const {
  Failure added = *this;
  added.words_ = Ended(words_) + " " + std::string(sentence);
  added.Compose();
  return added;
}

Failure Failure::NothingChanged() const {
  Failure said = *this;
  said.SayNothingChanged();
  return said;
}

void Failure::SayNothingChanged() {
  nothingChanged_ = true;
  Compose();
}

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string ShownMessage(const std::exception& failure) {
  const auto* ours = dynamic_cast<const Failure*>(&failure);
  return WithFullStop(ours != nullptr ? ours->Message() : failure.what());
}

std::string ShownDetail(const std::exception& failure) {
  const auto* ours = dynamic_cast<const Failure*>(&failure);
  return ours != nullptr ? ours->Detail() : std::string();
}

std::string ShownText(const std::exception& failure) {
  std::string text = ShownMessage(failure);
  if (const std::string detail = ShownDetail(failure); !detail.empty()) text += "\n" + detail;
  return text;
}

}  // namespace quillmarch
