#pragma once
#include <string>
#include <string_view>
#include <vector>

class SharedExtensions {
public:
    SharedExtensions() = delete;

    // Splits the text at every separator character, drops the empty pieces and joins the rest
    // with newValue: Replace("a  b", {' '}, "_") is "a_b".
    static std::string Replace(std::string_view text, const std::vector<char>& separators, std::string_view newValue);
};
