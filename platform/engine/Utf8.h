#pragma once
// Decoding UTF-8 one sequence at a time. A sequence is well formed when its lead byte announces a
// length (C0..DF two bytes, E0..EF three, F0..F7 four) and that many continuation bytes (80..BF)
// follow; it is valid when it is also the shortest form of a scalar value: no overlong form, no
// surrogate, nothing above U+10FFFF. Callers decide what they do with the rest.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

class Utf8 {
public:
    enum class Problem : uint8_t {
        None,
        // Not well formed: the sequence is one byte long.
        BadLead,          // a continuation byte, or F8..FF
        Truncated,        // the text ends inside the sequence
        BadContinuation,  // a byte inside the sequence is not 80..BF
        // Well formed but not valid: the sequence keeps its announced length.
        Overlong,
        Surrogate,
        AboveMaximum,
    };

    struct Sequence {
        uint32_t codePoint = 0;  // the bits the bytes carry; meaningful when well formed
        size_t length = 1;       // bytes of the sequence: its announced length when well formed, else 1
        Problem problem = Problem::None;

        bool IsValid() const { return problem == Problem::None; }
        bool IsWellFormed() const {
            return problem != Problem::BadLead && problem != Problem::Truncated &&
                   problem != Problem::BadContinuation;
        }
    };

    static constexpr uint32_t kReplacementCharacter = 0xFFFD;

    // The sequence that starts at `at`, which must be inside the text.
    static Sequence Decode(std::string_view text, size_t at);
};

}  // namespace engine
