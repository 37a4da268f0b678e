#pragma once
// Reads the members of one JSON object of an authored weapon asset, checking each one. Every
// problem is an engine::AssetError naming the file and the member path ("Skins[2].SkinCategory:
// expected one of ..."). Finish() reports members that no reader asked for, so a misspelt member
// is an error rather than a silently ignored default.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/AnimationCurve.h"

class WeaponAssetReader {
public:
    // The object must be a JSON object; path is its place within the file ("" at the top).
    WeaponAssetReader(const nlohmann::json& object, std::string file, std::string path = "");

    const std::string& File() const { return m_file; }
    bool Has(const char* member) const;

    bool Bool(const char* member, bool fallback);
    int32_t Int(const char* member, int32_t fallback, int32_t minimum, int32_t maximum);
    int32_t RequiredInt(const char* member, int32_t minimum, int32_t maximum);
    // A finite number.
    float Float(const char* member, float fallback);
    std::string Text(const char* member, const std::string& fallback);
    std::string RequiredText(const char* member);
    // An array of two, three or four numbers.
    glm::vec2 Vec2(const char* member, glm::vec2 fallback);
    glm::vec3 Vec3(const char* member, glm::vec3 fallback);
    glm::vec4 Vec4(const char* member, glm::vec4 fallback);
    // A key array (see engine::AnimationCurve); none when the member is missing or null.
    std::optional<engine::AnimationCurve> Curve(const char* member);
    // A text naming one of the values (by their ToString).
    template <class E>
    E Enum(const char* member, E fallback, std::initializer_list<E> values);
    template <class E>
    E RequiredEnum(const char* member, std::initializer_list<E> values);
    // An array of objects, each with its own reader; empty when the member is missing.
    std::vector<WeaponAssetReader> Objects(const char* member);

    // Fails for a member that no call above has read.
    void Finish() const;

    // Throws the AssetError for a problem with the member.
    [[noreturn]] void Fail(const char* member, const std::string& problem) const;

private:
    const nlohmann::json* Find(const char* member);
    const nlohmann::json& Require(const char* member);
    std::string PathOf(const char* member) const;
    template <int N, class V>
    V Vector(const char* member, V fallback);
    template <class E>
    E EnumOf(const char* member, const nlohmann::json& value, std::initializer_list<E> values);

    const nlohmann::json* m_object;
    std::string m_file;
    std::string m_path;
    std::set<std::string> m_read;
};

template <class E>
E WeaponAssetReader::Enum(const char* member, E fallback, std::initializer_list<E> values) {
    const nlohmann::json* value = Find(member);
    return value ? EnumOf(member, *value, values) : fallback;
}

template <class E>
E WeaponAssetReader::RequiredEnum(const char* member, std::initializer_list<E> values) {
    return EnumOf(member, Require(member), values);
}

template <class E>
E WeaponAssetReader::EnumOf(const char* member, const nlohmann::json& value, std::initializer_list<E> values) {
    std::string names;
    for (E candidate : values) {
        const std::string name = ToString(candidate);
        if (value.is_string() && value.get_ref<const std::string&>() == name) return candidate;
        names += names.empty() ? name : ", " + name;
    }
    Fail(member, "expected one of " + names + ", found " + value.dump());
}
