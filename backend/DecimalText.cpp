/*
 * Converts backend text to numbers strictly, without regard to the locale. The three public
 * methods share one template that trims, handles the sign, parses and insists that the whole text
 * was used.
 */
#include "backend/DecimalText.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Quotes the text as it was received, before trimming, so stray white space shows up in the
// message.
[[noreturn]] void Refuse(std::string_view text, std::string_view what, std::string_view kind) {
    throw std::invalid_argument(std::string(what) + " is not " + std::string(kind) + ": \"" + std::string(text) + "\"");
}

template <class T>
T Parse(std::string_view text, std::string_view what, std::string_view kind) {
    std::string_view digits = Trim(text);
    // from_chars takes a minus sign but no plus sign.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        // Without this test "+-5" would lose its plus sign and be read as -5.
        if (!digits.empty() && digits.front() == '-') Refuse(text, what, kind);
    }
    if (digits.empty()) Refuse(text, what, kind);
    T value{};
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // Both tests are needed: "300" as a byte fails by range, while "12abc" parses as 12 but stops
    // before the end.
    if (ec != std::errc() || ptr != end) Refuse(text, what, kind);
    return value;
}

}  // namespace

int32_t DecimalText::ToInt32(std::string_view text, std::string_view what) {
    return Parse<int32_t>(text, what, "a 32-bit integer");
}

uint8_t DecimalText::ToByte(std::string_view text, std::string_view what) {
    return Parse<uint8_t>(text, what, "a number from 0 to 255");
}

float DecimalText::ToFloat(std::string_view text, std::string_view what) {
    const float value = Parse<float>(text, what, "a number");
    // from_chars also accepts "inf" and "nan", which are refused here.
    if (!std::isfinite(value)) Refuse(text, what, "a finite number");
    return value;
}
