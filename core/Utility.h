#pragma once
// Stateless helpers shared across the game: remapping, the body-part damage factor, decimal
// packing of small integers (network arguments, weapon unique ids), a letter code, Base64,
// look-at angles, preference keys and clock texts.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/GameEnums.h"

class ObjectProfile;
namespace engine {
class Transform;
}
namespace physics {
struct RaycastHit;
}

// One entry of the packing. Numerically it takes the factor 10 * Length; as text, Length digits.
struct MergeValue {
    int32_t Value = 0;
    int32_t Length = 0;

    MergeValue() = default;
    MergeValue(int32_t value, int32_t length) : Value(value), Length(length) {}
};

struct MergeLongValue {
    int64_t Value = 0;
    int32_t Length = 0;

    MergeLongValue() = default;
    MergeLongValue(int64_t value, int32_t length) : Value(value), Length(length) {}
};

class Utility {
public:
    // The digits of the letter code; "A" is 0.
    static constexpr std::string_view m_encodeMap = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    // Linear map of value from from1..to1 onto from2..to2, not clamped.
    static float Remap(float value, float from1, float to1, float from2, float to2);

    // Inclusive box test; size is the half-extent on each axis.
    static bool IsInside(glm::vec2 point, glm::vec2 centre, glm::vec2 size);
    static bool IsInside(float point, float centre, float size);

    // Sum of Value_i times the product of 10 * Length over the earlier entries. Overflow wraps
    // (32-bit); an entry outside 0 .. 10 * Length - 1 spills into the next one.
    static int32_t MergeValues(const std::vector<MergeValue>& values);
    // Inverse of MergeValues given the same lengths in the same order.
    static std::vector<int32_t> UnmergeValues(int32_t merged, const std::vector<int32_t>& lengths);
    // As MergeValues with a 64-bit sum; the running factor stays 32-bit and wraps like there.
    static int64_t MergeLongValues(std::initializer_list<MergeLongValue> values);

    // Each value zero-padded on the left to Length characters; a longer value is kept whole.
    static std::string MergeValuesToString(const std::vector<MergeValue>& values);
    // Splits text into fields of the given widths and parses each as a 32-bit integer.
    // Throws std::out_of_range when the text is too short or a field overflows, and
    // std::invalid_argument when a field is not a decimal number.
    static std::vector<int32_t> UnmergeStringValuesToInt(std::string_view text, const std::vector<int32_t>& lengths);

    // Limbs 0.5, Torso 1.0, Head 2.0; anything else 1.0.
    static float GetDamageMultiplier(BodyParts bodyPart);

    // The collider profile registered for the transform the hit reports, or for the transform;
    // null without one. Defined with the profiles in combat/.
    static ObjectProfile* GetObjectProfile(const physics::RaycastHit& hit);
    static ObjectProfile* GetObjectProfile(const engine::Transform* transform);

    // Letter code of two integers (two var-ints in 8 bytes, read as one number); none when they
    // do not fit.
    static std::optional<std::string> Encode(int32_t int1, int32_t int2);
    // Inverse of the above; false with both outputs 0 when the text is not such a code.
    static bool Decode(std::string_view text, int32_t& int1, int32_t& int2);
    // Base-26 letters, least significant first. Throws std::invalid_argument for a negative value.
    static std::string Encode(int64_t value);
    // Inverse of the above, case-insensitive; -1 when a character is not a letter.
    static int64_t Decode(std::string_view text);

    // Writes v as a var-int at offset and advances it; throws std::out_of_range when the buffer
    // ends first. A negative value is written as its low 7 bits.
    static void EncodeVarInt(int32_t value, std::span<uint8_t> buffer, int32_t& offset);
    // Reads one var-int at offset and advances it; stops at the end of the buffer.
    static int32_t DecodeVarInt(std::span<const uint8_t> buffer, int32_t& offset);

    // Standard Base64 with padding, of the text's bytes.
    static std::string Base64Encode(std::string_view text);
    // Throws std::invalid_argument when the text is not valid Base64 (whitespace is skipped).
    static std::string Base64Decode(std::string_view text);

    template <typename T>
    static constexpr bool IsInt16() { return std::is_same_v<std::remove_cvref_t<T>, int16_t>; }
    template <typename T>
    static constexpr bool IsInt32() { return std::is_same_v<std::remove_cvref_t<T>, int32_t>; }
    template <typename T>
    static constexpr bool IsInt64() { return std::is_same_v<std::remove_cvref_t<T>, int64_t>; }
    template <typename T>
    static constexpr bool IsFloat() { return std::is_same_v<std::remove_cvref_t<T>, float>; }
    template <typename T>
    static constexpr bool IsDouble() { return std::is_same_v<std::remove_cvref_t<T>, double>; }
    template <typename T>
    static constexpr bool IsString() { return std::is_same_v<std::remove_cvref_t<T>, std::string>; }

    // Signed angle in degrees from fromForward to the direction of toPosition; negative when the
    // target lies to the left (left-handed, y up). 0 when the target is at fromPosition.
    static float LookAtAngle(glm::vec3 fromPosition, glm::vec3 fromForward, glm::vec3 toPosition);
    // LookAtAngle in the horizontal plane.
    static float LookAtAngleHorizontal(glm::vec3 fromPosition, glm::vec3 fromForward, glm::vec3 toPosition);
    static glm::vec3 HorizontalVector(glm::vec3 vector);

    // Preference key of a mode's unlock level: "TDMLockLevel", ...
    static std::string GetLockLevelKey(GameModeTypes mode);

    // "m:ss"; minutes wrap at 60.
    static std::string GetMMSSTimeFormat(float seconds);
    // "hh:mm:ss"; hours do not wrap.
    static std::string GetHHMMSSTimeFormat(float seconds);
    // "hh:mm:ss" of a fractional number of hours.
    static std::string GetHHMMSSTimeFormatFromHour(float hours);
};
