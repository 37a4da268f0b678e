#pragma once
// The game's one JSON writer and reader, and its JSON line files in the data folder.
//
// A record declares its members once, in declaration order (fields first, then readable
// properties); members it does not list are not written and not read:
//
//   struct WeaponStat {
//       int32_t weaponID = 0;
//       float Accuracy = 0.0f;
//       static auto JsonFields() {
//           return JsonHelper::Fields(JsonHelper::Field("weaponID", &WeaponStat::weaponID),
//                                     JsonHelper::Field("Accuracy", &WeaponStat::Accuracy));
//       }
//   };
//
// A derived record lists its base's members too: std::tuple_cat(Base::JsonFields(), JsonHelper::Fields(...)).
// Private members may be listed (JsonFields is a member); a record without a public default
// constructor can befriend JsonHelper. JsonHelper::Property(name, &T::Getter) writes a computed
// value; with a setter (&T::Set...) it is read back as well.
//
// Values: bool, integers, float, double, std::string, enumerations (their number), engine::DateTime
// (ISO 8601 local time with its UTC offset), glm::vec2/3/4 ({"x","y","z","w"}), std::optional,
// std::shared_ptr (null when absent), std::vector, std::map with text or integer keys (integer keys
// become decimal member names) and records.
//
// Type names: only a member declared with JsonHelper::Polymorphic<Derived...>(name, &T::member)
// may hold objects of a derived type (through std::shared_ptr to the base, also inside vectors and
// maps). Such an object is written with a leading "$type" member naming its type (its kTypeName)
// and is read back as that type. Anywhere else, and for any name outside the member's list, a
// "$type" other than the declared type's own name makes the read fail: no type is ever made by a
// name the declaration does not allow. The outermost object never carries "$type".
//
// Output is compact UTF-8 (no line breaks; those in strings are escaped). Floats and doubles are
// written in their shortest round-trip form, with ".0" added to a whole number (1 is 1.0); NaN and
// the infinities as the strings "NaN", "Infinity" and "-Infinity". Readers take member names
// exactly or else ignoring case, ignore unknown members and keep the defaults of missing ones; a
// vector or map read replaces its contents.
#include "platform/engine/Assets.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace json_detail {
template <class T>
constexpr bool kIsOptional = false;
template <class T>
constexpr bool kIsOptional<std::optional<T>> = true;
template <class T>
constexpr bool kIsSharedPtr = false;
template <class T>
constexpr bool kIsSharedPtr<std::shared_ptr<T>> = true;
template <class T>
constexpr bool kIsVector = false;
template <class T, class A>
constexpr bool kIsVector<std::vector<T, A>> = true;
template <class T>
constexpr bool kIsMap = false;
template <class K, class V, class C, class A>
constexpr bool kIsMap<std::map<K, V, C, A>> = true;
template <class T>
constexpr bool kIsRecord = requires { T::JsonFields(); };
template <class T>
constexpr bool kHasTypeName = requires { T::kTypeName; };
template <class>
constexpr bool kUnsupported = false;
}  // namespace json_detail

class JsonHelper {
public:
    JsonHelper() = delete;

    // --- declaring members ---------------------------------------------------------------------

    template <class... Types>
    struct TypeList {};

    template <class C, class M, class Allowed>
    struct FieldSpec {
        const char* name;
        M C::*member;
    };

    template <class C, class R, class Setter>
    struct PropertySpec {
        const char* name;
        R (C::*getter)() const;
        Setter setter;  // nullptr_t for a property that is only written
    };

    template <class C, class M>
    static constexpr FieldSpec<C, M, TypeList<>> Field(const char* name, M C::*member) {
        return {name, member};
    }

    // A member whose objects may be of the listed derived types; each has a kTypeName of its own.
    template <class... Derived, class C, class M>
    static constexpr FieldSpec<C, M, TypeList<Derived...>> Polymorphic(const char* name, M C::*member) {
        return {name, member};
    }

    template <class C, class R>
    static constexpr PropertySpec<C, R, std::nullptr_t> Property(const char* name, R (C::*getter)() const) {
        return {name, getter, nullptr};
    }

    template <class C, class R, class V>
    static constexpr PropertySpec<C, R, void (C::*)(V)> Property(const char* name, R (C::*getter)() const,
                                                                void (C::*setter)(V)) {
        return {name, getter, setter};
    }

    template <class... Specs>
    static constexpr std::tuple<Specs...> Fields(Specs... specs) {
        return std::tuple<Specs...>(specs...);
    }

    // --- text ----------------------------------------------------------------------------------

    // Compact JSON of the value. Throws std::logic_error for an object of a type its member does
    // not allow.
    template <class T>
    static std::string Serialize(const T& value) {
        std::string out;
        Write<TypeList<>>(out, value);
        return out;
    }

    template <class T>
    static std::vector<uint8_t> SerializeUTF8(const T& value) {
        const std::string text = Serialize(value);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    // The text, trimmed of white space, read as a T. nullopt for JSON null and, with an error
    // logged, for text that is not JSON or does not fit T; never throws.
    template <class T>
    static std::optional<T> Deserialize(std::string_view text) {
        std::string problem;
        std::optional<T> result = TryDeserialize<T>(text, problem);
        if (!problem.empty()) engine::LogError("Cannot read JSON as " + TypeLabel<T>() + ": " + problem);
        return result;
    }

    // Reads authored JSON (an asset) into out. Throws std::runtime_error naming the member that
    // does not fit.
    template <class T, class J>
    static void FromJson(const J& json, T& out) {
        try {
            Read<TypeList<>>(json, out);
        } catch (const ReadError& e) {
            throw std::runtime_error(e.Describe());
        }
    }

    // Reads the settings asset at assetPath into out. Throws engine::AssetError naming the asset:
    // it is missing or not JSON, or a member does not fit.
    template <class T>
    static void FromAsset(const std::string& assetPath, T& out) {
        const nlohmann::json json = engine::Assets::Current()->ReadJson(assetPath);
        try {
            FromJson(json, out);
        } catch (const std::exception& e) {
            throw engine::AssetError(assetPath, e.what());
        }
    }

    // --- JSON line files: <name>.dat in the data folder, one record per line ----------------

    // Appends the record's JSON and "\n", creating the file when missing. False (logged) when the
    // file could not be written.
    template <class T>
    static bool WriteToDisk(std::string_view name, const T& value) {
        engine::DataFiles* files = Files();
        if (!files) return false;
        return files->AppendLine(FileName(name), Serialize(value));
    }

    // Makes the file hold exactly this one record, replacing it atomically: for writers that keep
    // a single current record, which a crash must never leave empty or cut short.
    template <class T>
    static bool ReplaceOnDisk(std::string_view name, const T& value) {
        engine::DataFiles* files = Files();
        if (!files) return false;
        return files->WriteAll(FileName(name), Serialize(value) + "\n");
    }

    // The record of the last line, reading from the top and stopping at the first empty line (a
    // line ends at "\n", "\r" or "\r\n"). nullopt when the file is missing or empty, or when that
    // last line does not read as a T (logged).
    template <class T>
    static std::optional<T> ReadFromDisk(std::string_view name) {
        engine::DataFiles* files = Files();
        if (!files) return std::nullopt;
        const std::string file = FileName(name);
        if (!files->Exists(file)) return std::nullopt;
        const std::optional<std::string> text = files->ReadAll(file);
        if (!text) return std::nullopt;
        const std::vector<std::string_view> lines = LinesBeforeFirstEmpty(*text);
        if (lines.empty()) return std::nullopt;
        // Only the last line decides; the earlier ones are history.
        std::string problem;
        std::optional<T> result = TryDeserialize<T>(lines.back(), problem);
        if (!problem.empty()) {
            engine::LogError("Cannot read line " + std::to_string(lines.size()) + " of " + file + " as " +
                             TypeLabel<T>() + ": " + problem);
        }
        return result;
    }

    // Empties an existing file (it stays, with length 0); a missing one is left missing.
    static bool ClearData(std::string_view name);

private:
    struct ReadError {
        std::string path;
        std::string problem;
        void Prefix(std::string_view segment);
        std::string Describe() const { return path.empty() ? problem : path + ": " + problem; }
    };

    static engine::DataFiles* Files();
    static std::string FileName(std::string_view name) { return std::string(name) + ".dat"; }
    static std::vector<std::string_view> LinesBeforeFirstEmpty(std::string_view text);
    static std::string_view Trim(std::string_view text);
    static std::string DescribeParseError(const std::exception& e);

    template <class T>
    static std::string TypeLabel() {
        if constexpr (json_detail::kHasTypeName<T>) {
            return T::kTypeName;
        } else if constexpr (json_detail::kIsOptional<T>) {
            return TypeLabel<typename T::value_type>();
        } else if constexpr (json_detail::kIsSharedPtr<T>) {
            return TypeLabel<typename T::element_type>();
        } else {
            return "a record";
        }
    }

    template <class T>
    static std::optional<T> TryDeserialize(std::string_view text, std::string& problem) {
        try {
            const nlohmann::ordered_json json = nlohmann::ordered_json::parse(Trim(text));
            if (json.is_null()) return std::nullopt;
            T value = Construct<T>();
            Read<TypeList<>>(json, value);
            return value;
        } catch (const ReadError& e) {
            problem = e.Describe();
        } catch (const std::exception& e) {
            problem = DescribeParseError(e);
        }
        return std::nullopt;
    }

    template <class T>
    static T Construct() {
        return T();
    }
    template <class T>
    static std::shared_ptr<T> MakeShared() {
        return std::shared_ptr<T>(new T());
    }

    // --- writing -------------------------------------------------------------------------------

    static void WriteString(std::string& out, std::string_view text);
    static void WriteFloat(std::string& out, float value);
    static void WriteDouble(std::string& out, double value);
    static void WriteDateTime(std::string& out, const engine::DateTime& value);
    static void WriteSigned(std::string& out, int64_t value);
    static void WriteUnsigned(std::string& out, uint64_t value);

    template <class Allowed, class V>
    static void Write(std::string& out, const V& value) {
        using namespace json_detail;
        if constexpr (std::is_same_v<V, bool>) {
            out += value ? "true" : "false";
        } else if constexpr (std::is_enum_v<V>) {
            Write<TypeList<>>(out, static_cast<std::underlying_type_t<V>>(value));
        } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
            WriteSigned(out, value);
        } else if constexpr (std::is_integral_v<V>) {
            WriteUnsigned(out, value);
        } else if constexpr (std::is_same_v<V, float>) {
            WriteFloat(out, value);
        } else if constexpr (std::is_same_v<V, double>) {
            WriteDouble(out, value);
        } else if constexpr (std::is_same_v<V, std::string>) {
            WriteString(out, value);
        } else if constexpr (std::is_same_v<V, engine::DateTime>) {
            WriteDateTime(out, value);
        } else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3> ||
                             std::is_same_v<V, glm::vec4>) {
            static constexpr const char* kAxes[] = {"\"x\":", "\"y\":", "\"z\":", "\"w\":"};
            out += '{';
            for (int i = 0; i < V::length(); ++i) {
                if (i > 0) out += ',';
                out += kAxes[i];
                WriteFloat(out, value[i]);
            }
            out += '}';
        } else if constexpr (kIsOptional<V>) {
            if (value) {
                Write<Allowed>(out, *value);
            } else {
                out += "null";
            }
        } else if constexpr (kIsSharedPtr<V>) {
            if (value) {
                WriteObject<Allowed>(out, *value);
            } else {
                out += "null";
            }
        } else if constexpr (kIsVector<V>) {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ',';
                first = false;
                Write<Allowed>(out, element);
            }
            out += ']';
        } else if constexpr (kIsMap<V>) {
            using Key = typename V::key_type;
            static_assert(std::is_same_v<Key, std::string> || (std::is_integral_v<Key> && !std::is_same_v<Key, bool>),
                          "map keys are text or integers");
            out += '{';
            bool first = true;
            for (const auto& [key, element] : value) {
                if (!first) out += ',';
                first = false;
                if constexpr (std::is_same_v<Key, std::string>) {
                    WriteString(out, key);
                } else {
                    WriteString(out, std::to_string(key));
                }
                out += ':';
                Write<Allowed>(out, element);
            }
            out += '}';
        } else if constexpr (kIsRecord<V>) {
            WriteRecord(out, value, nullptr);
        } else {
            static_assert(kUnsupported<V>, "JsonHelper cannot write this type");
        }
    }

    // An object held by pointer: a derived type is written with its name, if its member allows it.
    template <class Allowed, class B>
    static void WriteObject(std::string& out, const B& object) {
        if constexpr (std::is_polymorphic_v<B>) {
            if (typeid(object) != typeid(B)) {
                if (!WriteDerived(out, object, Allowed{})) {
                    throw std::logic_error(std::string("JsonHelper cannot write an object of type ") +
                                           typeid(object).name() + " where its member does not declare it");
                }
                return;
            }
        }
        Write<TypeList<>>(out, object);
    }

    template <class B, class... Ds>
    static bool WriteDerived([[maybe_unused]] std::string& out, [[maybe_unused]] const B& object, TypeList<Ds...>) {
        static_assert((std::is_base_of_v<B, Ds> && ...), "the types a member allows derive from its type");
        return ((typeid(object) == typeid(Ds) ? (WriteRecord(out, static_cast<const Ds&>(object), Ds::kTypeName), true)
                                              : false) ||
                ...);
    }

    template <class R>
    static void WriteRecord(std::string& out, const R& record, const char* typeName) {
        out += '{';
        bool first = true;
        if (typeName) {
            out += "\"$type\":";
            WriteString(out, typeName);
            first = false;
        }
        std::apply([&](const auto&... spec) { (WriteMember(out, record, spec, first), ...); }, R::JsonFields());
        out += '}';
    }

    template <class R, class C, class M, class Allowed>
    static void WriteMember(std::string& out, const R& record, const FieldSpec<C, M, Allowed>& spec, bool& first) {
        WriteName(out, spec.name, first);
        Write<Allowed>(out, record.*(spec.member));
    }

    template <class R, class C, class G, class S>
    static void WriteMember(std::string& out, const R& record, const PropertySpec<C, G, S>& spec, bool& first) {
        WriteName(out, spec.name, first);
        Write<TypeList<>>(out, std::decay_t<G>((record.*(spec.getter))()));
    }

    static void WriteName(std::string& out, const char* name, bool& first) {
        if (!first) out += ',';
        first = false;
        WriteString(out, name);
        out += ':';
    }

    // --- reading -------------------------------------------------------------------------------

    static std::optional<engine::DateTime> ParseDateTime(std::string_view text);
    static bool EqualsIgnoringCase(std::string_view a, std::string_view b);
    static std::optional<float> SpecialFloat(std::string_view text);

    template <class J>
    static const J* FindMember(const J& object, const char* name) {
        const auto exact = object.find(name);
        if (exact != object.end()) return &*exact;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (EqualsIgnoringCase(it.key(), name)) return &*it;
        }
        return nullptr;
    }

    template <class J>
    static std::string KindOf(const J& json) {
        return std::string(json.type_name());
    }

    template <class I, class J>
    static I ReadInteger(const J& json) {
        if (json.is_number_unsigned()) {
            const auto value = json.template get<uint64_t>();
            if (!std::in_range<I>(value)) throw ReadError{"", "number " + std::to_string(value) + " out of range"};
            return static_cast<I>(value);
        }
        if (json.is_number_integer()) {
            const auto value = json.template get<int64_t>();
            if (!std::in_range<I>(value)) throw ReadError{"", "number " + std::to_string(value) + " out of range"};
            return static_cast<I>(value);
        }
        if (json.is_number_float()) {
            const double value = json.template get<double>();
            if (!std::isfinite(value) || value != std::trunc(value)) throw ReadError{"", "expected a whole number"};
            if (!(value >= static_cast<double>(std::numeric_limits<I>::min()) &&
                  value < static_cast<double>(std::numeric_limits<I>::max()) + 1.0)) {
                throw ReadError{"", "number out of range"};
            }
            return static_cast<I>(value);
        }
        throw ReadError{"", "expected a number, found " + KindOf(json)};
    }

    template <class F, class J>
    static F ReadFloating(const J& json) {
        if (json.is_number()) {
            double value = json.template get<double>();
            if constexpr (std::is_same_v<F, float>) {
                // Up to half a step above the largest float still rounds to it; beyond is infinity.
                constexpr double kLargest = std::numeric_limits<float>::max();
                constexpr double kRoundsToInfinity = 0x1.fffffep127 + 0x1p103;
                if (!(std::fabs(value) < kRoundsToInfinity)) throw ReadError{"", "number out of range for a float"};
                if (std::fabs(value) > kLargest) value = std::copysign(kLargest, value);
            }
            return static_cast<F>(value);
        }
        if (json.is_string()) {
            if (const std::optional<float> special = SpecialFloat(json.template get_ref<const std::string&>())) {
                return static_cast<F>(*special);
            }
        }
        throw ReadError{"", "expected a number, found " + KindOf(json)};
    }

    template <class Allowed, class J, class V>
    static void Read(const J& json, V& out) {
        using namespace json_detail;
        if constexpr (std::is_same_v<V, bool>) {
            if (!json.is_boolean()) throw ReadError{"", "expected true or false, found " + KindOf(json)};
            out = json.template get<bool>();
        } else if constexpr (std::is_enum_v<V>) {
            out = static_cast<V>(ReadInteger<std::underlying_type_t<V>>(json));
        } else if constexpr (std::is_integral_v<V>) {
            out = ReadInteger<V>(json);
        } else if constexpr (std::is_floating_point_v<V>) {
            out = ReadFloating<V>(json);
        } else if constexpr (std::is_same_v<V, std::string>) {
            if (json.is_null()) {
                out.clear();
            } else if (json.is_string()) {
                out = json.template get<std::string>();
            } else {
                throw ReadError{"", "expected a string, found " + KindOf(json)};
            }
        } else if constexpr (std::is_same_v<V, engine::DateTime>) {
            std::optional<engine::DateTime> time;
            if (json.is_string()) time = ParseDateTime(json.template get_ref<const std::string&>());
            if (!time) throw ReadError{"", "expected an ISO 8601 date and time"};
            out = *time;
        } else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3> ||
                             std::is_same_v<V, glm::vec4>) {
            static constexpr const char* kAxes[] = {"x", "y", "z", "w"};
            if (!json.is_object()) throw ReadError{"", "expected an object, found " + KindOf(json)};
            for (int i = 0; i < V::length(); ++i) {
                if (const J* axis = FindMember(json, kAxes[i])) {
                    try {
                        out[i] = ReadFloating<float>(*axis);
                    } catch (ReadError& e) {
                        e.Prefix(kAxes[i]);
                        throw;
                    }
                }
            }
        } else if constexpr (kIsOptional<V>) {
            if (json.is_null()) {
                out.reset();
            } else {
                auto value = Construct<typename V::value_type>();
                Read<Allowed>(json, value);
                out = std::move(value);
            }
        } else if constexpr (kIsSharedPtr<V>) {
            if (json.is_null()) {
                out.reset();
            } else {
                out = ReadObject<typename V::element_type>(json, Allowed{});
            }
        } else if constexpr (kIsVector<V>) {
            out.clear();
            if (json.is_null()) return;
            if (!json.is_array()) throw ReadError{"", "expected an array, found " + KindOf(json)};
            out.reserve(json.size());
            for (size_t i = 0; i < json.size(); ++i) {
                auto element = Construct<typename V::value_type>();
                try {
                    Read<Allowed>(json[i], element);
                } catch (ReadError& e) {
                    e.Prefix("[" + std::to_string(i) + "]");
                    throw;
                }
                out.push_back(std::move(element));
            }
        } else if constexpr (kIsMap<V>) {
            using Key = typename V::key_type;
            out.clear();
            if (json.is_null()) return;
            if (!json.is_object()) throw ReadError{"", "expected an object, found " + KindOf(json)};
            for (auto it = json.begin(); it != json.end(); ++it) {
                const std::string& name = it.key();
                Key key{};
                if constexpr (std::is_same_v<Key, std::string>) {
                    key = name;
                } else {
                    const char* end = name.data() + name.size();
                    const auto [ptr, ec] = std::from_chars(name.data(), end, key);
                    if (ec != std::errc() || ptr != end) {
                        throw ReadError{"", "member name \"" + name + "\" is not a key number"};
                    }
                }
                auto element = Construct<typename V::mapped_type>();
                try {
                    Read<Allowed>(it.value(), element);
                } catch (ReadError& e) {
                    e.Prefix(name);
                    throw;
                }
                out.insert_or_assign(std::move(key), std::move(element));
            }
        } else if constexpr (kIsRecord<V>) {
            if (!json.is_object()) throw ReadError{"", "expected an object, found " + KindOf(json)};
            const auto typeName = json.find("$type");
            if (typeName != json.end() && !IsOwnTypeName<V>(*typeName)) {
                throw ReadError{"", "type name " + typeName->dump() + " is not allowed here"};
            }
            ReadMembers(json, out);
        } else {
            static_assert(kUnsupported<V>, "JsonHelper cannot read this type");
        }
    }

    template <class T, class J>
    static bool IsOwnTypeName(const J& name) {
        if constexpr (json_detail::kHasTypeName<T>) {
            return name.is_string() && name.template get_ref<const std::string&>() == T::kTypeName;
        } else {
            return false;
        }
    }

    // An object read through a pointer: "$type" may pick one of the member's allowed types.
    template <class B, class J, class... Ds>
    static std::shared_ptr<B> ReadObject(const J& json, TypeList<Ds...>) {
        if constexpr (!json_detail::kIsRecord<B>) {
            static_assert(sizeof...(Ds) == 0, "only records have derived types");
            auto object = MakeShared<B>();
            Read<TypeList<>>(json, *object);
            return object;
        } else {
            if (!json.is_object()) throw ReadError{"", "expected an object, found " + KindOf(json)};
            const auto typeName = json.find("$type");
            if (typeName == json.end() || IsOwnTypeName<B>(*typeName)) {
                if constexpr (std::is_abstract_v<B>) {
                    throw ReadError{"", "an object of an abstract type needs a type name"};
                } else {
                    auto object = MakeShared<B>();
                    ReadMembers(json, *object);
                    return object;
                }
            }
            std::shared_ptr<B> object;
            if (typeName->is_string()) {
                [[maybe_unused]] const std::string& name = typeName->template get_ref<const std::string&>();
                static_cast<void>(
                    ((!object && name == Ds::kTypeName ? (object = ReadDerived<Ds>(json), true) : false) || ...));
            }
            if (!object) throw ReadError{"", "type name " + typeName->dump() + " is not allowed here"};
            return object;
        }
    }

    template <class D, class J>
    static std::shared_ptr<D> ReadDerived(const J& json) {
        auto object = MakeShared<D>();
        ReadMembers(json, *object);
        return object;
    }

    template <class J, class R>
    static void ReadMembers(const J& json, R& record) {
        std::apply([&](const auto&... spec) { (ReadMember(json, record, spec), ...); }, R::JsonFields());
    }

    template <class J, class R, class C, class M, class Allowed>
    static void ReadMember(const J& json, R& record, const FieldSpec<C, M, Allowed>& spec) {
        const J* value = FindMember(json, spec.name);
        if (!value) return;
        try {
            Read<Allowed>(*value, record.*(spec.member));
        } catch (ReadError& e) {
            e.Prefix(spec.name);
            throw;
        }
    }

    template <class J, class R, class C, class G, class S>
    static void ReadMember([[maybe_unused]] const J& json, [[maybe_unused]] R& record,
                           [[maybe_unused]] const PropertySpec<C, G, S>& spec) {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            const J* value = FindMember(json, spec.name);
            if (!value) return;
            auto read = Construct<std::decay_t<G>>();
            try {
                Read<TypeList<>>(*value, read);
            } catch (ReadError& e) {
                e.Prefix(spec.name);
                throw;
            }
            (record.*(spec.setter))(std::move(read));
        }
    }
};
