#include "common/Failure.h"

namespace quillmarch {

Failure::Failure(const std::string& message, std::string detail)
    : std::runtime_error(detail.empty() ? message : message + "\n" + detail),
      message_(message),
      detail_(std::move(detail)) {}

Failure Failure::Adding(std::string_view sentence) const {
  return Failure(WithFullStop(message_) + " " + std::string(sentence), detail_);
}

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string ShownText(const std::exception& failure) {
  if (const auto* ours = dynamic_cast<const Failure*>(&failure)) {
    std::string text = WithFullStop(ours->Message());
    if (!ours->Detail().empty()) text += "\n" + ours->Detail();
    return text;
  }
  return WithFullStop(failure.what());
}

}  // namespace quillmarch
