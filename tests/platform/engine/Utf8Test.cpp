/*
 * Runs the UTF-8 decoder over a table of byte sequences, one row per form or fault, and compares
 * the reported problem, length and code point. The rows sit on the edges of the ranges, such as
 * the last value before the surrogates and the first after them. Two levels of correctness are
 * told apart: a sequence can be well formed, with its lead and continuation bytes in place, and
 * still not be valid because its value is not allowed.
 */
#include "platform/engine/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

using engine::Utf8;
using Problem = Utf8::Problem;

TEST(Utf8, DecodesEachFormAndNamesWhatIsWrong) {
    struct Case {
        const char* name;
        // A std::string, so that a text can hold a zero byte: the nul row passes a length of 1, as
        // the literal alone would end at its first byte and give an empty text.
        std::string text;
        size_t at;
        uint32_t codePoint;  // checked when well formed
        // How far a reader moves on. Overlong, surrogate and too large values span their full
        // form, while a malformed start spans 1 byte, so that decoding can resume at the next one.
        size_t length;
        Problem problem;
    };
    // For example, the three-byte row gives 0x2000 + 0x80 + 0x2C = 0x20AC. The overlong row with
    // 0x7F uses two bytes for a value that fits in one. A text that ends too early is Truncated,
    // but one with a wrong byte where a continuation belongs is BadContinuation.
    const Case cases[] = {
        {"ascii", "A", 0, 0x41, 1, Problem::None},
        {"nul", std::string("\0", 1), 0, 0x00, 1, Problem::None},
        {"two bytes", "\xC3\xA9", 0, 0xE9, 2, Problem::None},
        {"lowest two-byte", "\xC2\x80", 0, 0x80, 2, Problem::None},
        {"three bytes", "\xE2\x82\xAC", 0, 0x20AC, 3, Problem::None},
        {"last before surrogates", "\xED\x9F\xBF", 0, 0xD7FF, 3, Problem::None},
        {"first after surrogates", "\xEE\x80\x80", 0, 0xE000, 3, Problem::None},
        {"four bytes", "\xF0\x9F\x98\x80", 0, 0x1F600, 4, Problem::None},
        {"highest scalar", "\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4, Problem::None},
        {"inside a text", "ab\xC3\xA9z", 2, 0xE9, 2, Problem::None},

        {"overlong two-byte nul", "\xC0\x80", 0, 0x00, 2, Problem::Overlong},
        {"overlong two-byte", "\xC1\xBF", 0, 0x7F, 2, Problem::Overlong},
        {"overlong three-byte", "\xE0\x80\xAF", 0, 0x2F, 3, Problem::Overlong},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", 0, 0xFFFF, 4, Problem::Overlong},
        {"first surrogate", "\xED\xA0\x80", 0, 0xD800, 3, Problem::Surrogate},
        {"last surrogate", "\xED\xBF\xBF", 0, 0xDFFF, 3, Problem::Surrogate},
        {"above the maximum", "\xF4\x90\x80\x80", 0, 0x110000, 4, Problem::AboveMaximum},
        {"lead F5", "\xF5\x80\x80\x80", 0, 0x140000, 4, Problem::AboveMaximum},

        {"lone continuation", "\x80", 0, 0, 1, Problem::BadLead},
        {"lead F8", "\xF8\x88\x80\x80\x80", 0, 0, 1, Problem::BadLead},
        {"byte FF", "\xFF", 0, 0, 1, Problem::BadLead},
        {"two-byte cut", "\xC3", 0, 0, 1, Problem::Truncated},
        {"three-byte cut", "\xE2\x82", 0, 0, 1, Problem::Truncated},
        {"four-byte cut", "x\xF0\x9F\x98", 1, 0, 1, Problem::Truncated},
        {"ascii in place of a continuation", "\xE2\x28\xA1", 0, 0, 1, Problem::BadContinuation},
        {"lead in place of a continuation", "\xF0\x9F\xC3\xA9", 0, 0, 1, Problem::BadContinuation},
        {"last continuation missing", "\xC3z", 0, 0, 1, Problem::BadContinuation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8::Sequence sequence = Utf8::Decode(c.text, c.at);
        EXPECT_EQ(sequence.problem, c.problem);
        EXPECT_EQ(sequence.length, c.length);
        EXPECT_EQ(sequence.IsValid(), c.problem == Problem::None);
        // These three problems mean that no complete sequence was read. The others still yield a
        // code point, even though IsValid() is false for them.
        const bool wellFormed =
            c.problem != Problem::BadLead && c.problem != Problem::Truncated && c.problem != Problem::BadContinuation;
        EXPECT_EQ(sequence.IsWellFormed(), wellFormed);
        // The code point of 0 in the malformed rows is a filler and promises nothing about the
        // decoder.
        if (wellFormed) {
            EXPECT_EQ(sequence.codePoint, c.codePoint);
        }
    }
}
