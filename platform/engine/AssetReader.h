#pragma once
// Reading one JSON object of an authored file strictly. Every getter marks its member as read and
// names the member's place in its error (an AssetError with the file); Finish() refuses members
// nobody read, so a typo in a file is an error rather than a silently missing value.
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Assets.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class AssetReader {
public:
    using Json = nlohmann::json;

    // How errors name places and values, and what null means. A loader keeps one notation, the
    // one its authors know from its messages.
    enum class Notation {
        // Places as JSON pointers ("/geometry/2/size", "/" for the top), values shown briefly
        // ("an array"); null is a value like any other.
        JsonPointer,
        // Places as member paths ("Skins[2].Index", nothing for the top), values shown whole;
        // null stands for a member left out.
        MemberPath,
    };

    // The object must be a JSON object; path is its place within the file ("" at the top).
    AssetReader(const Json& object, std::string file, Notation notation, std::string path = "");

    // The place of a member of this object.
    std::string PathOf(std::string_view member) const;

    // Throw the AssetError for a problem at a place, or with a member.
    [[noreturn]] void FailAt(const std::string& path, const std::string& problem) const;
    [[noreturn]] void Fail(std::string_view member, const std::string& problem) const;

    bool Bool(std::string_view member, bool fallback);
    int32_t Int(std::string_view member, int32_t fallback, int32_t minimum, int32_t maximum);
    int32_t RequiredInt(std::string_view member, int32_t minimum, int32_t maximum);
    // A finite number that fits a float; required when there is no fallback.
    float Number(std::string_view member, std::optional<float> fallback = std::nullopt);
    // A required number above 0.
    float Positive(std::string_view member);
    std::string Text(std::string_view member, const std::string& fallback);
    std::string RequiredText(std::string_view member);
    // A required text that is a plain name: letters, digits, '_' or '-'.
    std::string Name(std::string_view member);

    // An array of two, three or four numbers; required when there is no fallback.
    glm::vec2 Vec2(std::string_view member, std::optional<glm::vec2> fallback = std::nullopt);
    glm::vec3 Vec3(std::string_view member, std::optional<glm::vec3> fallback = std::nullopt);
    glm::vec4 Vec4(std::string_view member, std::optional<glm::vec4> fallback = std::nullopt);
    // A box's size: three numbers, each above 0.
    glm::vec3 Size(std::string_view member);
    // A value that is not a member, at its place: an array of three numbers.
    glm::vec3 Vec3Of(const Json& value, const std::string& path) const;

    // A key array (see AnimationCurve); none when the member is left out.
    std::optional<AnimationCurve> Curve(std::string_view member);

    // A required text that must be one of the given names, as the value it stands for.
    template <class E>
    E Choice(std::string_view member, std::initializer_list<std::pair<const char*, E>> choices);
    // A text naming one of the values by its ToString.
    template <class E>
    E Enum(std::string_view member, E fallback, std::initializer_list<E> values);
    template <class E>
    E RequiredEnum(std::string_view member, std::initializer_list<E> values);

    // A required object member, with its own reader.
    AssetReader Object(std::string_view member);
    // An array member; null when it is optional and left out.
    const Json* Array(std::string_view member, bool required);
    const Json& RequiredArray(std::string_view member);
    // The objects of an array member, each with its own reader; none when it is optional and
    // left out.
    std::vector<AssetReader> Objects(std::string_view member, bool required = false);

    // Fails for a member that no call above has read.
    void Finish() const;

    // A value shown briefly: "an object", "an array", or its JSON cut to 40 characters.
    static std::string Describe(const Json& value);

private:
    // A place named only when an error needs its text: a member of this object, or a path made
    // already; an element of it when index is set.
    struct Place {
        std::string_view member;
        const std::string* path = nullptr;
        size_t index = static_cast<size_t>(-1);
    };
    std::string PathOf(const Place& place) const;

    const Json* Find(std::string_view member);
    const Json& Require(std::string_view member);
    std::string ElementPathOf(const std::string& path, size_t index) const;
    // A found value as the notation shows it where a scalar was expected, and where an object or
    // an array was.
    std::string Found(const Json& value) const;
    std::string FoundShape(const Json& value) const;
    std::string TextOf(const Json& value, const Place& place) const;
    int32_t IntOf(const Json& value, const Place& place, int64_t minimum, int64_t maximum) const;
    float NumberOf(const Json& value, const Place& place) const;
    template <int N, class V>
    V VectorOf(const Json& value, const Place& place) const;
    template <int N, class V>
    V Vector(std::string_view member, std::optional<V> fallback);
    template <class E>
    E EnumOf(std::string_view member, const Json& value, std::initializer_list<E> values) const;

    const Json* m_object;
    std::string m_file;
    Notation m_notation;
    std::string m_path;
    std::vector<const Json*> m_read;  // the members found, for Finish
};

template <class E>
E AssetReader::Choice(std::string_view member, std::initializer_list<std::pair<const char*, E>> choices) {
    const std::string text = RequiredText(member);
    std::string names;
    for (const auto& [name, value] : choices) {
        if (text == name) return value;
        names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
    }
    Fail(member, "unknown value \"" + text + "\", expected one of " + names);
}

template <class E>
E AssetReader::Enum(std::string_view member, E fallback, std::initializer_list<E> values) {
    const Json* value = Find(member);
    return value ? EnumOf(member, *value, values) : fallback;
}

template <class E>
E AssetReader::RequiredEnum(std::string_view member, std::initializer_list<E> values) {
    return EnumOf(member, Require(member), values);
}

template <class E>
E AssetReader::EnumOf(std::string_view member, const Json& value, std::initializer_list<E> values) const {
    std::string names;
    for (E candidate : values) {
        const std::string name = ToString(candidate);
        if (value.is_string() && value.get_ref<const std::string&>() == name) return candidate;
        names += names.empty() ? name : ", " + name;
    }
    Fail(member, "expected one of " + names + ", found " + Found(value));
}

}  // namespace engine
