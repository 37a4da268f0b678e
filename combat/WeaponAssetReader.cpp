/*
 * Turns the members of one JSON object into checked values. Each getter goes through Find,
 * directly or by way of Require, which notes the name as asked for and treats null as missing; the
 * getter then returns its fallback, or throws through Fail. Objects makes a child reader for each
 * array element, and Finish, called last, compares the noted names with those present. A reader
 * only points at its JSON, which therefore has to outlive it.
 */
#include "combat/WeaponAssetReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/engine/Assets.h"

WeaponAssetReader::WeaponAssetReader(const nlohmann::json& object, std::string file, std::string path)
    : m_object(&object), m_file(std::move(file)), m_path(std::move(path)) {
    // The lookups and the loop in Finish rely on this being an object. At the top of a file the
    // path is empty and its prefix is left out.
    if (!object.is_object()) {
        throw engine::AssetError(m_file, (m_path.empty() ? "" : m_path + ": ") + "expected an object, found " +
                                             std::string(object.type_name()));
    }
}

bool WeaponAssetReader::Has(const char* member) const {
    // Does not note the name, so a member only tested here still fails Finish. A null member
    // counts as present, unlike in Find.
    return m_object->contains(member);
}

const nlohmann::json* WeaponAssetReader::Find(const char* member) {
    // Noted before the lookup, so a member present as null also passes Finish.
    m_read.insert(member);
    const auto it = m_object->find(member);
    if (it == m_object->end() || it->is_null()) return nullptr;
    return &*it;
}

const nlohmann::json& WeaponAssetReader::Require(const char* member) {
    const nlohmann::json* value = Find(member);
    if (!value) Fail(member, "is required");
    return *value;
}

std::string WeaponAssetReader::PathOf(const char* member) const {
    // With path "Skins[2]" and member "Index" this gives "Skins[2].Index".
    return m_path.empty() ? std::string(member) : m_path + "." + member;
}

void WeaponAssetReader::Fail(const char* member, const std::string& problem) const {
    throw engine::AssetError(m_file, PathOf(member) + ": " + problem);
}

bool WeaponAssetReader::Bool(const char* member, bool fallback) {
    const nlohmann::json* value = Find(member);
    if (!value) return fallback;
    if (!value->is_boolean()) Fail(member, "expected true or false, found " + value->dump());
    return value->get<bool>();
}

int32_t WeaponAssetReader::Int(const char* member, int32_t fallback, int32_t minimum, int32_t maximum) {
    // The fallback is returned without a range check; only a value from the file is checked.
    if (!Find(member)) return fallback;
    return RequiredInt(member, minimum, maximum);
}

int32_t WeaponAssetReader::RequiredInt(const char* member, int32_t minimum, int32_t maximum) {
    const nlohmann::json& value = Require(member);
    // A number written as 5.0 is a float to the JSON library and is refused here.
    if (!value.is_number_integer()) Fail(member, "expected a whole number, found " + value.dump());
    int64_t number = 0;
    if (value.is_number_unsigned()) {
        // Capped before the cast, since 18446744073709551615 would otherwise turn into -1 and
        // could pass a range that includes it. The capped value lies above any int32_t maximum and
        // fails below.
        number = static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), std::numeric_limits<int64_t>::max()));
    } else {
        number = value.get<int64_t>();
    }
    if (number < minimum || number > maximum) {
        Fail(member, value.dump() + " is outside " + std::to_string(minimum) + " .. " + std::to_string(maximum));
    }
    return static_cast<int32_t>(number);
}

float WeaponAssetReader::Float(const char* member, float fallback) {
    const nlohmann::json* value = Find(member);
    if (!value) return fallback;
    if (!value->is_number()) Fail(member, "expected a number, found " + value->dump());
    const double number = value->get<double>();
    // Compared as a double, before narrowing: 1e39 is finite here but too large for a float.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        Fail(member, value->dump() + " is not a finite float");
    }
    return static_cast<float>(number);
}

std::string WeaponAssetReader::Text(const char* member, const std::string& fallback) {
    const nlohmann::json* value = Find(member);
    if (!value) return fallback;
    if (!value->is_string()) Fail(member, "expected a text, found " + value->dump());
    return value->get<std::string>();
}

std::string WeaponAssetReader::RequiredText(const char* member) {
    const nlohmann::json& value = Require(member);
    if (!value.is_string()) Fail(member, "expected a text, found " + value.dump());
    return value.get<std::string>();
}

template <int N, class V>
V WeaponAssetReader::Vector(const char* member, V fallback) {
    const nlohmann::json* value = Find(member);
    if (!value) return fallback;
    // The length has to match exactly; a shorter array is not padded and a longer one is not cut.
    if (!value->is_array() || value->size() != N) {
        Fail(member, "expected an array of " + std::to_string(N) + " numbers, found " + value->dump());
    }
    V result{};
    for (int i = 0; i < N; ++i) {
        const nlohmann::json& element = (*value)[static_cast<size_t>(i)];
        if (!element.is_number() || !std::isfinite(element.get<double>())) {
            Fail(member, "expected an array of " + std::to_string(N) + " numbers, found " + value->dump());
        }
        result[i] = element.get<float>();
    }
    return result;
}

glm::vec2 WeaponAssetReader::Vec2(const char* member, glm::vec2 fallback) {
    return Vector<2>(member, fallback);
}

glm::vec3 WeaponAssetReader::Vec3(const char* member, glm::vec3 fallback) {
    return Vector<3>(member, fallback);
}

glm::vec4 WeaponAssetReader::Vec4(const char* member, glm::vec4 fallback) {
    return Vector<4>(member, fallback);
}

std::optional<engine::AnimationCurve> WeaponAssetReader::Curve(const char* member) {
    const nlohmann::json* value = Find(member);
    if (!value) return std::nullopt;
    try {
        return value->get<engine::AnimationCurve>();
    } catch (const std::exception& e) {
        // Wraps whatever the curve's conversion throws, so the error names this file and member.
        // Fail does not return, so no value is needed after it.
        Fail(member, engine::Assets::DescribeException(e));
    }
}

std::vector<WeaponAssetReader> WeaponAssetReader::Objects(const char* member) {
    std::vector<WeaponAssetReader> readers;
    const nlohmann::json* value = Find(member);
    if (!value) return readers;
    if (!value->is_array()) Fail(member, "expected an array, found " + std::string(value->type_name()));
    readers.reserve(value->size());
    for (size_t i = 0; i < value->size(); ++i) {
        // Each child notes its own names, so the caller has to call Finish on every child as well;
        // the parent's Finish only sees that the array was asked for. An element that is not an
        // object throws here.
        readers.emplace_back((*value)[i], m_file, PathOf(member) + "[" + std::to_string(i) + "]");
    }
    return readers;
}

void WeaponAssetReader::Finish() const {
    for (auto it = m_object->begin(); it != m_object->end(); ++it) {
        if (!m_read.contains(it.key())) Fail(it.key().c_str(), "is not a known member");
    }
}
