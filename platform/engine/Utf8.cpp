/*
 * Turns the bytes at one position into a code point and a verdict on them. The lead byte gives the
 * length and the first bits, the continuation bytes add six bits each, and the range checks come
 * last.
 */
#include "platform/engine/Utf8.h"

namespace engine {

Utf8::Sequence Utf8::Decode(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    Sequence sequence;
    if (lead < 0x80) {
        sequence.codePoint = lead;
        return sequence;
    }
    size_t length = 0;
    uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, sequence.codePoint = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, sequence.codePoint = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, sequence.codePoint = lead & 0x07u, minimum = 0x10000;
    } else {
        sequence.problem = Problem::BadLead;
        return sequence;
    }
    if (text.size() - at < length) {
        sequence.problem = Problem::Truncated;
        return sequence;
    }
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            sequence.problem = Problem::BadContinuation;
            return sequence;
        }
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        sequence.codePoint = (sequence.codePoint << 6) | (next & 0x3Fu);
    }
    // Set after the continuation bytes have passed, so a malformed sequence keeps length 1.
    sequence.length = length;
    // C0 80 carries 0, below the two-byte minimum of 0x80, so it is overlong.
    if (sequence.codePoint < minimum) {
        sequence.problem = Problem::Overlong;
    } else if (sequence.codePoint >= 0xD800 && sequence.codePoint <= 0xDFFF) {
        sequence.problem = Problem::Surrogate;
    } else if (sequence.codePoint > 0x10FFFF) {
        sequence.problem = Problem::AboveMaximum;
    }
    return sequence;
}

}  // namespace engine
