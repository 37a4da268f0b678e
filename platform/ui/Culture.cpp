/*
 * Formats text and numbers by hand on top of printf's rounding.
 */
#include "platform/ui/Culture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

std::string Culture::ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string Culture::FormatNumber(double value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    decimals = std::clamp(decimals, 0, 9);
    // The largest double has 309 digits before the point; with a sign, the point and nine decimals
    // it still fits.
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
    std::string digits(buffer);
    // The sign is taken off so that grouping counts digits only, and so that -0.004 with 2
    // decimals, printed as "-0.00", can end as "0.00".
    std::string sign;
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: "1234567" gets one at i =
        // 1 and i = 4.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    // A value that rounds to zero shows no sign.
    if (sign == "-" && whole.find_first_not_of('0') == std::string::npos &&
        fraction.find_first_not_of(".0") == std::string::npos)
        sign.clear();
    return sign + grouped + fraction;
}

}  // namespace ui
