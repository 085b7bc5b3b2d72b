// JSON's numbers: their grammar, the value JSON.parse reads, the text JavaScript writes.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "common/Failure.h"
#include "save/Json.h"
#include "save/Text.h"

namespace quillmarch {

bool IsJsonNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > start;
  };
  bool valid = true;
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0')
    ++i;
  else
    valid = i < text.size() && text[i] != '0' && digits();
  if (valid && i < text.size() && text[i] == '.') {
    ++i;
    valid = digits();
  }
  if (valid && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    valid = digits();
  }
  return valid && i == text.size();
}

namespace {

// The power of ten of a JSON number's first significant digit: 2 for "123.4", -2 for "0.01".
// Only asked of a number out of a double's range, so it has such a digit.
long DecimalOrder(std::string_view number) {
  const std::size_t mantissaEnd = std::min(number.find_first_of("eE"), number.size());
  const std::size_t point = std::min(number.find('.'), mantissaEnd);
  const std::size_t first = std::min(number.find_first_of("123456789"), mantissaEnd);
  long order =
      first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
  if (mantissaEnd < number.size()) {
    std::string_view digits = number.substr(mantissaEnd + 1);
    const bool negative = digits.starts_with('-');
    if (negative || digits.starts_with('+')) digits.remove_prefix(1);
    long exponent = 0;
    for (const char digit : digits) exponent = std::min(exponent * 10 + (digit - '0'), 1000000L);
    order += negative ? -exponent : exponent;
  }
  return order;
}

}  // namespace

double JsonNumberValue(std::string_view number) {
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Out of range either way: too big is infinite, too small is zero.
    value = DecimalOrder(number) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (number.starts_with('-')) value = -value;
  }
  return value;
}

std::string JsNumberText(double value) {
  if (value == 0) return "0";  // -0 too, as JavaScript writes it
  // The shortest digits, from the library's scientific form: "d.ddde±x".
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)error;
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const bool negative = scientific.starts_with('-');
  const std::size_t e = scientific.find('e');
  std::string digits(scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0)));
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  int exponent = 0;
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0), end, exponent);
  // As ECMAScript's Number::toString: k digits, the point n places after the first one.
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;
  std::string text = negative ? "-" : "";
  if (k <= n && n <= 21) {
    text += digits + std::string(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    text += digits.substr(0, static_cast<std::size_t>(n)) + "." +
            digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    text += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  } else {
    text += digits.substr(0, 1);
    if (k > 1) text += "." + digits.substr(1);
    text += (n - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(n - 1));
  }
  return text;
}

void CheckJsonNumber(const SaveField& field, std::string_view text) {
  if (!IsJsonNumber(text)) {
    throw Failure("Not a number for " + std::string(field.label) + ": \"" + std::string(text) +
                  "\"");
  }
}

}  // namespace quillmarch
