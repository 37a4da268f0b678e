/*
 * Gathers stateless helpers for number packing, text codes, angles and clock texts. Most of the
 * packing helpers come in pairs whose two halves must change together, since one reads the exact
 * layout the other writes. The two-integer code runs through three layers: var-int bytes, a 64-bit
 * number with the first byte lowest, and base-26 letters; decoding goes back through them in
 * reverse. Failures are reported in different ways, by an empty optional, false, -1 or an
 * exception, so check the method before relying on one.
 */
#include "core/Utility.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Writes 7 bits per byte, lowest group first, with the high bit set when another byte follows: 300
// becomes 0xAC 0x02. On false, the bytes already written stay and offset names the first place
// that did not fit.
bool TryWriteVarInt(int32_t value, std::span<uint8_t> buffer, int32_t& offset) {
    auto put = [&](uint8_t byte) {
        if (offset < 0 || static_cast<size_t>(offset) >= buffer.size()) {
            return false;
        }
        buffer[static_cast<size_t>(offset)] = byte;
        ++offset;
        return true;
    };
    while (value >= 128) {
        if (!put(static_cast<uint8_t>((value & 0x7F) | 0x80))) {
            return false;
        }
        value >>= 7;
    }
    return put(static_cast<uint8_t>(value & 0x7F));
}

// Base-26 value of a letter text, wrapping at 64 bits; none when a character is not a letter.
std::optional<uint64_t> DecodeLetters(std::string_view text) {
    uint64_t value = 0;
    // Runs from the end because the first letter is the lowest digit, as Encode writes it. An
    // empty text gives 0.
    for (size_t i = text.size(); i-- > 0;) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        const size_t digit = Utility::m_encodeMap.find(upper);
        if (digit == std::string_view::npos) {
            return std::nullopt;
        }
        value = value * 26u + digit;
    }
    return value;
}

// Float-to-integer conversion without the undefined cases (NaN, out of range).
int64_t ToWhole(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    // Just under 2^63, about 9.223e18, so the clamped value fits int64_t in the cast.
    constexpr double kLimit = 9.2e18;
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

// Leading "0" below 10, as the clock texts show; negative values keep it too.
std::string PadBelowTen(int64_t value) {
    std::string text = std::to_string(value);
    return value < 10 ? "0" + text : text;
}

// At least two digits, the sign before them.
std::string TwoDigits(int64_t value) {
    // Negating cannot overflow for values from ToWhole, which stay within 9.2e18 of zero.
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < 2) {
        digits.insert(0, "0");
    }
    return value < 0 ? "-" + digits : digits;
}

// Accepts spaces around one optional sign and decimal digits, so " +42 " is 42. A blank field or a
// lone sign throws std::invalid_argument.
int32_t ParseField(std::string_view field) {
    size_t begin = 0;
    size_t end = field.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(field[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(field[end - 1]))) {
        --end;
    }
    bool negative = false;
    if (begin < end && (field[begin] == '-' || field[begin] == '+')) {
        negative = field[begin] == '-';
        ++begin;
    }
    if (begin == end) {
        throw std::invalid_argument("'" + std::string(field) + "' is not a decimal number");
    }
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        const char c = field[i];
        if (c < '0' || c > '9') {
            throw std::invalid_argument("'" + std::string(field) + "' is not a decimal number");
        }
        value = value * 10 + (c - '0');
        // Lets 2147483648 through for now, because -2147483648 is a valid result; the check after
        // the sign rejects it when positive. Stopping here also keeps the 64-bit value from
        // overflowing on long digit runs.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            throw std::out_of_range("'" + std::string(field) + "' does not fit a 32-bit integer");
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        throw std::out_of_range("'" + std::string(field) + "' does not fit a 32-bit integer");
    }
    return static_cast<int32_t>(value);
}

}  // namespace

// Linear and not clamped: Remap(15, 0, 10, 0, 100) is 150. from1 and to1 must differ, since their
// difference is the divisor.
float Utility::Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

bool Utility::IsInside(glm::vec2 point, glm::vec2 centre, glm::vec2 size) {
    return IsInside(point.x, centre.x, size.x) && IsInside(point.y, centre.y, size.y);
}

// size is the distance from the centre to each edge, not the full width: centre 5 and size 2
// accept 3 to 7, both ends included.
bool Utility::IsInside(float point, float centre, float size) {
    return centre - size <= point && point <= centre + size;
}

int32_t Utility::MergeValues(const std::vector<MergeValue>& values) {
    // Unsigned so that the documented wrap on overflow is defined behaviour.
    uint32_t factor = 1;
    uint32_t sum = 0;
    for (const MergeValue& entry : values) {
        sum += static_cast<uint32_t>(entry.Value) * factor;
        // Each entry takes 10 * Length slots, so {7, length 2} then {4, length 1} merge to 7 + 4 *
        // 20 = 87. A value comes back from UnmergeValues only if it lies from 0 to 10 * Length -
        // 1.
        factor *= 10u * static_cast<uint32_t>(entry.Length);
    }
    return static_cast<int32_t>(sum);
}

// Needs the lengths in the order used for merging. For 87 with lengths 2 and 1, 87 % 20 gives 7;
// the remaining 80 % 200 is 80, and divided by 200 / 10 = 20 it gives 4.
std::vector<int32_t> Utility::UnmergeValues(int32_t merged, const std::vector<int32_t>& lengths) {
    std::vector<int32_t> result(lengths.size(), 0);
    uint32_t range = 1;  // wraps like the factor of MergeValues
    int64_t remaining = merged;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const int32_t span = static_cast<int32_t>(10u * static_cast<uint32_t>(lengths[i]));
        range *= static_cast<uint32_t>(span);
        const int64_t modulus = static_cast<int32_t>(range);
        if (modulus == 0 || span == 0) {
            continue;  // only reachable with lengths no caller uses; never divide by zero
        }
        const int64_t part = remaining % modulus;
        const int64_t factor = modulus / span;
        result[i] = factor == 0 ? 0 : static_cast<int32_t>(part / factor);
        // Taking the part off leaves only higher fields, so the next remainder holds just one
        // field.
        remaining -= part;
    }
    return result;
}

int64_t Utility::MergeLongValues(std::initializer_list<MergeLongValue> values) {
    uint32_t factor = 1;  // 32-bit, widened with its sign for each product
    uint64_t sum = 0;
    for (const MergeLongValue& entry : values) {
        const int64_t wideFactor = static_cast<int32_t>(factor);
        // The sum is 64 bits wide, so {5, length 1} then {3000000000, length 1} give 30000000005,
        // though the factor itself still wraps at 32 bits.
        sum += static_cast<uint64_t>(entry.Value) * static_cast<uint64_t>(wideFactor);
        factor *= 10u * static_cast<uint32_t>(entry.Length);
    }
    return static_cast<int64_t>(sum);
}

std::string Utility::MergeValuesToString(const std::vector<MergeValue>& values) {
    std::string result;
    for (const MergeValue& entry : values) {
        std::string text = std::to_string(entry.Value);
        // Pads on the left only: 7 with Length 3 becomes "007". A longer value is kept whole and
        // shifts the fields after it, which the fixed widths of UnmergeStringValuesToInt cannot
        // detect.
        if (entry.Length > 0 && text.size() < static_cast<size_t>(entry.Length)) {
            text.insert(0, static_cast<size_t>(entry.Length) - text.size(), '0');
        }
        result += text;
    }
    return result;
}

// Cuts the text by width, so "00742" with widths 3 and 2 gives 7 and 42. Text after the last field
// is ignored, and a width of 0 makes ParseField throw on the empty field.
std::vector<int32_t> Utility::UnmergeStringValuesToInt(std::string_view text, const std::vector<int32_t>& lengths) {
    std::vector<int32_t> result;
    result.reserve(lengths.size());
    size_t position = 0;
    for (const int32_t length : lengths) {
        if (length < 0) {
            throw std::invalid_argument("negative field width " + std::to_string(length));
        }
        const size_t width = static_cast<size_t>(length);
        if (position + width > text.size()) {
            throw std::out_of_range("text '" + std::string(text) + "' is too short for its fields");
        }
        result.push_back(ParseField(text.substr(position, width)));
        position += width;
    }
    return result;
}

float Utility::GetDamageMultiplier(BodyParts bodyPart) {
    switch (bodyPart) {
        case BodyParts::Limbs:
            return 0.5f;
        case BodyParts::Torso:
            return 1.0f;
        case BodyParts::Head:
            return 2.0f;
        // A body part without its own case counts like Torso.
        default:
            return 1.0f;
    }
}

// Two non-negative values fit whenever both are below 2^28, at most 4 bytes each; a larger one
// takes 5 bytes and leaves 3 for the other. The pair 1, 2 gives bytes 01 02, the number 513, and
// two letters of digit 19, as 19 + 19 * 26 = 513.
std::optional<std::string> Utility::Encode(int32_t int1, int32_t int2) {
    std::array<uint8_t, 8> bytes{};
    int32_t offset = 0;
    if (!TryWriteVarInt(int1, bytes, offset) || !TryWriteVarInt(int2, bytes, offset)) {
        return std::nullopt;
    }
    uint64_t packed = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        packed |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    const auto number = static_cast<int64_t>(packed);
    // Keeps the call below from throwing. The final byte of a var-int has its high bit clear, so
    // even a pair filling all 8 bytes stays non-negative.
    if (number < 0) {
        return std::nullopt;
    }
    return Encode(number);
}

bool Utility::Decode(std::string_view text, int32_t& int1, int32_t& int2) {
    // Cleared first, so the caller reads zeros when the text is refused.
    int1 = 0;
    int2 = 0;
    // A text with a non-letter is not a code; reading the bytes of -1 would report garbage as success.
    const std::optional<uint64_t> packed = DecodeLetters(text);
    if (!packed) {
        return false;
    }
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(*packed >> (8 * i));
    }
    int32_t offset = 0;
    int1 = DecodeVarInt(bytes, offset);
    int2 = DecodeVarInt(bytes, offset);
    return true;
}

std::string Utility::Encode(int64_t value) {
    if (value < 0) {
        throw std::invalid_argument("not implemented for negative numbers");
    }
    // The loop below would return an empty text for 0.
    if (value == 0) {
        return std::string(1, m_encodeMap[0]);
    }
    std::string text;
    while (value > 0) {
        // The lowest digit is appended first: 28 gives m_encodeMap[2] and then m_encodeMap[1], as
        // 2 + 1 * 26 = 28.
        text += m_encodeMap[static_cast<size_t>(value % 26)];
        value /= 26;
    }
    return text;
}

int64_t Utility::Decode(std::string_view text) {
    const std::optional<uint64_t> value = DecodeLetters(text);
    // -1 cannot be mistaken for an encoded value, since Encode refuses negative numbers.
    return value ? static_cast<int64_t>(*value) : -1;
}

void Utility::EncodeVarInt(int32_t value, std::span<uint8_t> buffer, int32_t& offset) {
    if (!TryWriteVarInt(value, buffer, offset)) {
        throw std::out_of_range("var-int does not fit the buffer at offset " + std::to_string(offset));
    }
}

// Reads until a byte without the high bit, moving offset past it so that a second call reads the
// next value: 0xAC 0x02 gives 44 + 2 * 128 = 300. At the end of the buffer it returns what it has,
// without an error.
int32_t Utility::DecodeVarInt(std::span<const uint8_t> buffer, int32_t& offset) {
    uint32_t result = 0;
    int32_t shift = 0;
    while (offset >= 0 && static_cast<size_t>(offset) < buffer.size()) {
        const uint8_t byte = buffer[static_cast<size_t>(offset)];
        ++offset;
        result |= static_cast<uint32_t>(byte & 0x7F) << shift;
        // Keeps the shift below 32, as a shift by the full width is undefined; after 28 it
        // continues at 3.
        shift = (shift + 7) % 32;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    return static_cast<int32_t>(result);
}

std::string Utility::Base64Encode(std::string_view text) {
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        // The cast to uint8_t stops a negative char from spreading its sign into the higher bits.
        const uint32_t chunk = (static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 16) |
                               (static_cast<uint32_t>(static_cast<uint8_t>(text[i + 1])) << 8) |
                               static_cast<uint32_t>(static_cast<uint8_t>(text[i + 2]));
        out += kBase64Alphabet[(chunk >> 18) & 0x3F];
        out += kBase64Alphabet[(chunk >> 12) & 0x3F];
        out += kBase64Alphabet[(chunk >> 6) & 0x3F];
        out += kBase64Alphabet[chunk & 0x3F];
    }
    const size_t rest = text.size() - i;
    if (rest > 0) {
        uint32_t chunk = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 16;
        if (rest == 2) {
            chunk |= static_cast<uint32_t>(static_cast<uint8_t>(text[i + 1])) << 8;
        }
        out += kBase64Alphabet[(chunk >> 18) & 0x3F];
        out += kBase64Alphabet[(chunk >> 12) & 0x3F];
        // One left-over byte fills two symbols and two bytes fill three, with '=' up to four: "Hi"
        // gives "SGk=".
        out += rest == 2 ? kBase64Alphabet[(chunk >> 6) & 0x3F] : '=';
        out += '=';
    }
    return out;
}

std::string Utility::Base64Decode(std::string_view text) {
    std::string symbols;
    symbols.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            symbols += c;
        }
    }
    const auto invalid = [] { return std::invalid_argument("The input is not a valid Base64 string"); };
    if (symbols.size() % 4 != 0) {
        throw invalid();
    }
    size_t padding = 0;
    // Counts at most two closing '='. One anywhere else is not in the alphabet and throws in the
    // loop.
    while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=') {
        ++padding;
    }
    std::string out;
    out.reserve(symbols.size() / 4 * 3);
    uint32_t chunk = 0;
    int32_t bits = 0;
    for (size_t i = 0; i < symbols.size() - padding; ++i) {
        const size_t digit = kBase64Alphabet.find(symbols[i]);
        if (digit == std::string_view::npos) {
            throw invalid();
        }
        chunk = (chunk << 6) | static_cast<uint32_t>(digit);
        bits += 6;
        // Four symbols bring 24 bits and release three bytes, leaving bits at 0. Older bits in
        // chunk are never cleared; the mask drops them.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((chunk >> bits) & 0xFF);
        }
    }
    // Non-zero left-over bits of the last group are accepted; they carry no byte.
    return out;
}

float Utility::LookAtAngle(glm::vec3 fromPosition, glm::vec3 fromForward, glm::vec3 toPosition) {
    glm::vec3 direction = toPosition - fromPosition;
    const float distance = glm::length(direction);
    // Points that nearly coincide have no usable direction; the zero vector makes the denominator
    // 0 and the angle stays 0.
    direction = distance > 1e-5f ? direction / distance : glm::vec3(0.0f);

    float angle = 0.0f;
    const float denominator = std::sqrt(glm::dot(fromForward, fromForward) * glm::dot(direction, direction));
    if (denominator >= 1e-15f) {
        // Rounding can push the cosine slightly past 1, where acos returns NaN.
        const float cosine = std::clamp(glm::dot(fromForward, direction) / denominator, -1.0f, 1.0f);
        angle = glm::degrees(std::acos(cosine));
    }
    // acos gives only the size of the angle; the y part of forward x direction gives its sign.
    // Facing +z, a target towards +x is 90 and one towards -x is -90.
    const float crossY = fromForward.z * direction.x - fromForward.x * direction.z;
    return crossY < 0.0f ? -angle : angle;
}

float Utility::LookAtAngleHorizontal(glm::vec3 fromPosition, glm::vec3 fromForward, glm::vec3 toPosition) {
    // With all heights removed, a target straight above or below gives 0.
    return LookAtAngle(HorizontalVector(fromPosition), HorizontalVector(fromForward), HorizontalVector(toPosition));
}

glm::vec3 Utility::HorizontalVector(glm::vec3 vector) {
    return {vector.x, 0.0f, vector.z};
}

std::string Utility::GetLockLevelKey(GameModeTypes mode) {
    // The key follows the ToString text, so a changed mode name also changes its key.
    return ToString(mode) + "LockLevel";
}

// The clock texts round the whole time once (half to even) and split that, so a fractional
// time can never show 60 seconds or a minute too many.
std::string Utility::GetMMSSTimeFormat(float seconds) {
    const int64_t total = ToWhole(std::nearbyint(static_cast<double>(seconds)));
    const int64_t s = total % 60;
    // Whole hours are dropped and minutes are not padded: 3725 seconds show as "2:05".
    const int64_t m = ((total - s) / 60) % 60;
    return std::to_string(m) + ":" + PadBelowTen(s);
}

std::string Utility::GetHHMMSSTimeFormat(float seconds) {
    const int64_t total = ToWhole(std::nearbyint(static_cast<double>(seconds)));
    const int64_t s = total % 60;
    const int64_t m = ((total - s) / 60) % 60;
    // Hours are not wrapped: 3725 seconds give "01:02:05", and 100 hours show as "100:00:00".
    const int64_t h = (total - 60 * m - s) / 60 / 60;
    return PadBelowTen(h) + ":" + PadBelowTen(m) + ":" + PadBelowTen(s);
}

std::string Utility::GetHHMMSSTimeFormatFromHour(float hours) {
    // Each part is cut, not rounded, and its fraction passes to the next smaller unit: 2.75 hours
    // give 2, then 45 minutes, then 0 seconds, or "02:45:00".
    const float wholeHours = std::trunc(hours);
    const float minutes = (hours - wholeHours) * 60.0f;
    const float wholeMinutes = std::trunc(minutes);
    const float wholeSeconds = std::trunc((minutes - wholeMinutes) * 60.0f);
    return TwoDigits(ToWhole(wholeHours)) + ":" + TwoDigits(ToWhole(wholeMinutes)) + ":" +
           TwoDigits(ToWhole(wholeSeconds));
}
