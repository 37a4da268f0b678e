#pragma once
// Casing and number formats of the current language. Only English is built: upper case maps the
// ASCII letters and leaves every other character as it is; numbers use "," between groups of
// three digits and "." before the decimals.
#include <string>
#include <string_view>

namespace ui {

class Culture {
public:
    Culture() = delete;

    static std::string ToUpper(std::string_view text);
    // The value rounded to that many decimals (0 to 9; nearest, as printf rounds), with group
    // separators: 1234.5 with 2 gives "1,234.50". Not-a-number gives "NaN", infinities
    // "Infinity" and "-Infinity".
    static std::string FormatNumber(double value, int decimals);
};

}  // namespace ui
