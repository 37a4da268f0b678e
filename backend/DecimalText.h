#pragma once
// Numbers written as text by the backend (catalog custom data, inventory custom data, user
// data): optional white space around an optional sign and plain decimal digits (a float may have
// a fraction and an exponent). Anything else, or a value out of the type's range, throws
// std::invalid_argument naming what was read; what names the value in the message.
#include <cstdint>
#include <string_view>

class DecimalText {
public:
    DecimalText() = delete;

    static int32_t ToInt32(std::string_view text, std::string_view what);
    static uint8_t ToByte(std::string_view text, std::string_view what);
    // A finite float.
    static float ToFloat(std::string_view text, std::string_view what);
};
