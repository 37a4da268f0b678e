/*
 * Wraps one JSON object and turns its members into checked C++ values. The getters reach a member
 * through Find, which records the name, and hand the value to TextOf, IntOf, NumberOf or Vec3Of,
 * which throw with the value's pointer when it does not fit. Object makes a child reader with its
 * own record of names, so Finish has to be called on every reader, after its last getter. The
 * first failure ends the reading by exception; errors are not collected.
 */
#pragma once
// Reading an authored JSON file strictly: every getter names the member's JSON pointer in its
// error (engine::AssetError with the file), and Finish() refuses members nobody read, so a typo
// in a file is an error rather than a silently missing value.
#include "platform/engine/Assets.h"

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

// One JSON object of the file and its place in it as a JSON pointer. Each getter marks its member
// as read; Finish() refuses the members nobody read.
class AssetJsonReader {
public:
    using Json = nlohmann::json;

    // Keeps references to the object and the file name, so both must outlive the reader and no
    // temporary may be passed for them. Only the pointer is owned.
    AssetJsonReader(const Json& object, const std::string& file, std::string pointer)
        : m_object(object), m_file(file), m_pointer(std::move(pointer)) {
        if (!object.is_object()) FailAt(m_pointer, "expected an object, found " + Describe(object));
    }

    // A member "a/b" of the object at "/x" gets the path "/x/a~1b", so the slash in its name is
    // not taken for a level.
    std::string PathOf(std::string_view member) const { return m_pointer + "/" + Escape(member); }

    // The root's pointer is the empty string, which is printed as "/" so that the message still
    // shows a place.
    [[noreturn]] void FailAt(const std::string& pointer, const std::string& problem) const {
        throw engine::AssetError(m_file, (pointer.empty() ? std::string("/") : pointer) + ": " + problem);
    }
    [[noreturn]] void Fail(std::string_view member, const std::string& problem) const {
        FailAt(PathOf(member), problem);
    }

    // The name is recorded whether or not the member exists, which makes asking for an optional
    // member enough to satisfy Finish. The returned pointer leads into the document and is not
    // owned.
    const Json* Find(std::string_view member) {
        m_read.insert(std::string(member));
        const auto it = m_object.find(member);
        return it == m_object.end() ? nullptr : &*it;
    }
    const Json& Require(std::string_view member) {
        const Json* value = Find(member);
        // Fail never returns, so the dereference below is only reached with a value.
        if (!value) Fail(member, "is required");
        return *value;
    }

    std::string Text(std::string_view member, const std::string& fallback) {
        const Json* value = Find(member);
        return value ? TextOf(*value, PathOf(member)) : fallback;
    }
    std::string RequiredText(std::string_view member) { return TextOf(Require(member), PathOf(member)); }

    bool Bool(std::string_view member, bool fallback) {
        const Json* value = Find(member);
        if (!value) return fallback;
        if (!value->is_boolean()) Fail(member, "expected true or false, found " + Describe(*value));
        return value->get<bool>();
    }

    // The range applies to a value from the file only; the fallback is returned unchecked. A
    // member written as null counts as present and fails as not being a whole number.
    int32_t Int(std::string_view member, int32_t fallback, int32_t minimum, int32_t maximum) {
        const Json* value = Find(member);
        if (!value) return fallback;
        return IntOf(*value, PathOf(member), minimum, maximum);
    }

    float Number(std::string_view member, std::optional<float> fallback = std::nullopt) {
        // Leaving out the fallback makes the member required. Require throws when it is absent, so
        // a null value here implies that a fallback exists and can be dereferenced.
        const Json* value = fallback ? Find(member) : &Require(member);
        if (!value) return *fallback;
        return NumberOf(*value, PathOf(member));
    }

    glm::vec3 Vec3(std::string_view member, std::optional<glm::vec3> fallback = std::nullopt) {
        const Json* value = fallback ? Find(member) : &Require(member);
        if (!value) return *fallback;
        return Vec3Of(*value, PathOf(member));
    }

    // A box's size: three numbers, each above 0.
    glm::vec3 Size(std::string_view member) {
        const glm::vec3 size = Vec3(member);
        for (int i = 0; i < 3; ++i) {
            // Tested after the narrowing to float: 1e-50 is above 0 as a double but becomes 0 as a
            // float and is refused here. The negated comparison would refuse a NaN as well.
            if (!(size[i] > 0.0f)) FailAt(PathOf(member) + "/" + std::to_string(i), "expected a number above 0");
        }
        return size;
    }

    // Marks only the member itself as read here. What lies inside it is tracked by the returned
    // reader, which shares the file name reference.
    AssetJsonReader Object(std::string_view member) { return AssetJsonReader(Require(member), m_file, PathOf(member)); }

    // An array member; null when it is optional and left out.
    const Json* Array(std::string_view member, bool required) {
        const Json* value = required ? &Require(member) : Find(member);
        if (value && !value->is_array()) Fail(member, "expected an array, found " + Describe(*value));
        return value;
    }

    // A required text that is a plain name: letters, digits, '_' or '-'.
    std::string Name(std::string_view member) {
        std::string name = RequiredText(member);
        bool plain = !name.empty();
        // The unsigned char matters, since std::isalnum is undefined for negative values, which
        // bytes above 127 can be in a plain char. An empty text starts out as not plain and is
        // refused too.
        for (unsigned char c : name) plain = plain && (std::isalnum(c) || c == '_' || c == '-');
        if (!plain) Fail(member, "expected a name of letters, digits, '_' or '-'");
        return name;
    }

    int32_t RequiredInt(std::string_view member, int32_t minimum, int32_t maximum) {
        return IntOf(Require(member), PathOf(member), minimum, maximum);
    }

    float Positive(std::string_view member) {
        const float number = Number(member);
        if (!(number > 0.0f)) Fail(member, "expected a number above 0");
        return number;
    }

    // With required set, Array throws instead of returning null, so the dereference holds.
    const Json& RequiredArray(std::string_view member) { return *Array(member, true); }

    // A text that must be one of the given names, as the value it stands for.
    template <class Enum>
    Enum Choice(std::string_view member, std::initializer_list<std::pair<const char*, Enum>> choices) {
        const std::string text = RequiredText(member);
        std::string names;
        // The names gather only while nothing matches, so the list is complete when the loop runs
        // out and the error can show every choice. The match is exact, including case.
        for (const auto& [name, value] : choices) {
            if (text == name) return value;
            names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
        }
        Fail(member, "unknown value \"" + text + "\", expected one of " + names);
    }

    // Looks at this object's direct members only and throws at the first one that was not asked
    // for. Called before the last getter, it would refuse a valid member.
    void Finish() const {
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            if (!m_read.contains(it.key())) Fail(it.key(), "is not a known member");
        }
    }

    std::string TextOf(const Json& value, const std::string& pointer) const {
        if (!value.is_string()) FailAt(pointer, "expected a text, found " + Describe(value));
        return value.get<std::string>();
    }

    // The bounds must lie within int32_t, because the result is narrowed to it at the end. A
    // number written as 3.0 is stored as floating point and refused.
    int32_t IntOf(const Json& value, const std::string& pointer, int64_t minimum, int64_t maximum) const {
        if (!value.is_number_integer()) FailAt(pointer, "expected a whole number, found " + Describe(value));
        bool inRange = false;
        int64_t number = 0;
        // Unsigned values are compared before any signed conversion. Read as int64_t,
        // 18446744073709551615 would turn into -1 and pass a range of -5 to 10.
        if (value.is_number_unsigned()) {
            const uint64_t unsignedNumber = value.get<uint64_t>();
            // A negative maximum is ruled out first, as its cast to uint64_t would give a huge
            // limit that lets nearly everything through.
            inRange = maximum >= 0 && unsignedNumber <= static_cast<uint64_t>(maximum);
            if (inRange) number = static_cast<int64_t>(unsignedNumber);
            inRange = inRange && number >= minimum;
        } else {
            number = value.get<int64_t>();
            inRange = number >= minimum && number <= maximum;
        }
        if (!inRange) {
            FailAt(pointer, "expected a whole number from " + std::to_string(minimum) + " to " +
                                std::to_string(maximum) + ", found " + value.dump());
        }
        return static_cast<int32_t>(number);
    }

    float NumberOf(const Json& value, const std::string& pointer) const {
        if (!value.is_number()) FailAt(pointer, "expected a number, found " + Describe(value));
        const double number = value.get<double>();
        // The limit is checked while the value is still a double: 1e39 is finite there but exceeds
        // the largest float, about 3.4e38, and must not reach the cast.
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
            FailAt(pointer, "expected a finite number, found " + value.dump());
        }
        return static_cast<float>(number);
    }

    glm::vec3 Vec3Of(const Json& value, const std::string& pointer) const {
        if (!value.is_array() || value.size() != 3) {
            FailAt(pointer, "expected an array of 3 numbers, found " + Describe(value));
        }
        glm::vec3 result{0.0f};
        // The index joins the pointer, so a bad second element of "/size" is reported at
        // "/size/1".
        for (size_t i = 0; i < 3; ++i) result[static_cast<int>(i)] = NumberOf(value[i], pointer + "/" + std::to_string(i));
        return result;
    }

    // Objects and arrays are only named, as their dump could be very long. Other values are shown
    // as JSON, cut to 40 characters: the first 37 and three dots.
    static std::string Describe(const Json& value) {
        if (value.is_object()) return "an object";
        if (value.is_array()) return "an array";
        std::string text = value.dump();
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return text;
    }

    // Works in one pass over the characters, so the '~' written for a slash is not escaped again:
    // "a~/b" becomes "a~0~1b".
    static std::string Escape(std::string_view member) {
        std::string out;
        for (char c : member) {
            if (c == '~') out += "~0";
            else if (c == '/') out += "~1";
            else out += c;
        }
        return out;
    }

private:
    const Json& m_object;
    const std::string& m_file;
    std::string m_pointer;
    std::set<std::string> m_read;
};
