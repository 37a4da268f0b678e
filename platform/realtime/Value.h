#pragma once
// A property value or call argument of the room service: it keeps its exact type end to end. A
// reader that asks for another type gets a WrongTypeError, never a silent conversion.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace realtime {

using Bytes = std::vector<uint8_t>;

// A value of a type the game registered under a code (a weapon record travels as 255).
struct CustomValue {
    uint8_t code = 0;
    Bytes data;
    bool operator==(const CustomValue&) const = default;
};

// Index order is the wire tag order; never reorder.
using Value = std::variant<std::monostate, uint8_t, bool, int16_t, int32_t, int64_t, float, double, std::string,
                           glm::vec3, glm::quat, Bytes, std::vector<Bytes>, std::vector<float>, CustomValue>;

// Room or member properties by key.
using Properties = std::map<std::string, Value>;
// One property write, in the order the writer gave the keys.
using PropertyBatch = std::vector<std::pair<std::string, Value>>;

class WrongTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "byte", "int32", ... for messages.
const char* TypeName(const Value& value);

template <class T>
constexpr const char* TypeNameOf();

// The value as T; WrongTypeError naming both types when it holds another one.
template <class T>
const T& Get(const Value& value) {
    if (const T* held = std::get_if<T>(&value)) return *held;
    throw WrongTypeError(std::string("Value is ") + TypeName(value) + ", not " + TypeNameOf<T>());
}

// The property as T; WrongTypeError when it is missing ("nothing") or of another type.
template <class T>
const T& GetProperty(const Properties& properties, const std::string& key) {
    auto it = properties.find(key);
    if (it == properties.end()) throw WrongTypeError("Property \"" + key + "\" is missing");
    try {
        return Get<T>(it->second);
    } catch (const WrongTypeError& e) {
        throw WrongTypeError("Property \"" + key + "\": " + e.what());
    }
}

template <class T>
constexpr const char* TypeNameOf() {
    if constexpr (std::is_same_v<T, std::monostate>) return "nothing";
    else if constexpr (std::is_same_v<T, uint8_t>) return "byte";
    else if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, int16_t>) return "int16";
    else if constexpr (std::is_same_v<T, int32_t>) return "int32";
    else if constexpr (std::is_same_v<T, int64_t>) return "int64";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, double>) return "double";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else if constexpr (std::is_same_v<T, glm::vec3>) return "vector3";
    else if constexpr (std::is_same_v<T, glm::quat>) return "quaternion";
    else if constexpr (std::is_same_v<T, Bytes>) return "byte array";
    else if constexpr (std::is_same_v<T, std::vector<Bytes>>) return "array of byte arrays";
    else if constexpr (std::is_same_v<T, std::vector<float>>) return "float array";
    else if constexpr (std::is_same_v<T, CustomValue>) return "custom";
    else static_assert(sizeof(T) == 0, "not a room value type");
}

}  // namespace realtime
