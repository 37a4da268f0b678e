/*
 * Rebuilds a text in one pass, copying each run of non-separator characters straight to the
 * output.
 */
#include "core/SharedExtensions.h"

#include <algorithm>

std::string SharedExtensions::Replace(std::string_view text, const std::vector<char>& separators,
                                      std::string_view newValue) {
    std::string out;
    bool first = true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && std::find(separators.begin(), separators.end(), text[end]) == separators.end()) {
            ++end;
        }
        if (end > start) {
            // Put before each piece but the first, so separators at either end of the text add no
            // newValue.
            if (!first) out += newValue;
            out += text.substr(start, end - start);
            first = false;
        }
        start = end + 1;
    }
    return out;
}
