/*
 * Turns the members of one JSON object into checked C++ values, throwing an AssetError that names
 * the file and place when one is missing or malformed. A getter looks its member up through Find
 * or Require, which record it in m_read, and then hands the value to a converter such as IntOf or
 * VectorOf. Converters take a Place, so path text is built only once an error needs it. Finish
 * compares the object with m_read, so it belongs after the last getter. The notation passes on to
 * nested readers and decides paths, wording and the treatment of null.
 */
#include "platform/engine/AssetReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>

namespace engine {

namespace {

// A member name as one JSON pointer token.
std::string EscapePointerToken(std::string_view member) {
    // One pass over the input, so the '~' an escape brings in is not escaped again: "a/b~c"
    // becomes "a~1b~0c".
    std::string out;
    for (char c : member) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace

// Only a pointer to the object is kept, so the JSON must outlive the reader and stay unmodified
// while it is in use.
AssetReader::AssetReader(const Json& object, std::string file, Notation notation, std::string path)
    : m_object(&object), m_file(std::move(file)), m_notation(notation), m_path(std::move(path)) {
    if (object.is_object()) return;
    const std::string problem = "expected an object, found " + FoundShape(object);
    // A member path names no place for the top of the file.
    if (m_notation == Notation::MemberPath && m_path.empty()) throw AssetError(m_file, problem);
    FailAt(m_path, problem);
}

// For member "size" at the top this gives "/size" or "size"; below "Skins[2]" in member notation
// it gives "Skins[2].size", the dot being left out only when there is no parent path.
std::string AssetReader::PathOf(std::string_view member) const {
    if (m_notation == Notation::JsonPointer) return m_path + "/" + EscapePointerToken(member);
    return m_path.empty() ? std::string(member) : m_path + "." + std::string(member);
}

// A ready-made path takes precedence over the member name; the largest size_t as index means the
// place is the value itself, not an element of it.
std::string AssetReader::PathOf(const Place& place) const {
    std::string path = place.path ? *place.path : PathOf(place.member);
    if (place.index == static_cast<size_t>(-1)) return path;
    return ElementPathOf(path, place.index);
}

std::string AssetReader::ElementPathOf(const std::string& path, size_t index) const {
    if (m_notation == Notation::JsonPointer) return path + "/" + std::to_string(index);
    return path + "[" + std::to_string(index) + "]";
}

void AssetReader::FailAt(const std::string& path, const std::string& problem) const {
    if (m_notation == Notation::JsonPointer) {
        throw AssetError(m_file, (path.empty() ? std::string("/") : path) + ": " + problem);
    }
    throw AssetError(m_file, path + ": " + problem);
}

void AssetReader::Fail(std::string_view member, const std::string& problem) const {
    FailAt(PathOf(member), problem);
}

std::string AssetReader::Describe(const Json& value) {
    if (value.is_object()) return "an object";
    if (value.is_array()) return "an array";
    std::string text = value.dump();
    // The dots count towards the limit: 41 bytes or more become 37 plus "...", which is 40 again.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string AssetReader::Found(const Json& value) const {
    return m_notation == Notation::JsonPointer ? Describe(value) : value.dump();
}

std::string AssetReader::FoundShape(const Json& value) const {
    return m_notation == Notation::JsonPointer ? Describe(value) : std::string(value.type_name());
}

const AssetReader::Json* AssetReader::Find(std::string_view member) {
    const auto it = m_object->find(member);
    if (it == m_object->end()) return nullptr;
    // Recorded before the null test, so a member written as null in member notation counts as read
    // and Finish accepts it, though the caller sees it as left out.
    m_read.push_back(&*it);
    if (m_notation == Notation::MemberPath && it->is_null()) return nullptr;
    return &*it;
}

const AssetReader::Json& AssetReader::Require(std::string_view member) {
    const Json* value = Find(member);
    // Fail throws, so the dereference below never meets a null pointer. In pointer notation a null
    // value passes here and is refused by the converter's type check instead.
    if (!value) Fail(member, "is required");
    return *value;
}

std::string AssetReader::TextOf(const Json& value, const Place& place) const {
    if (!value.is_string()) FailAt(PathOf(place), "expected a text, found " + Found(value));
    return value.get<std::string>();
}

int32_t AssetReader::IntOf(const Json& value, const Place& place, int64_t minimum, int64_t maximum) const {
    // This goes by the JSON type, not the value: 3.0 is stored as a float and is refused.
    if (!value.is_number_integer()) FailAt(PathOf(place), "expected a whole number, found " + Found(value));
    bool inRange = false;
    int64_t number = 0;
    // Unsigned values are compared as unsigned first, because 18446744073709551615 read as int64_t
    // would turn into -1 and could pass a range that includes it. The test for maximum >= 0 has to
    // precede the cast, which would turn a negative maximum into a huge limit.
    if (value.is_number_unsigned()) {
        const uint64_t unsignedNumber = value.get<uint64_t>();
        inRange = maximum >= 0 && unsignedNumber <= static_cast<uint64_t>(maximum);
        if (inRange) number = static_cast<int64_t>(unsignedNumber);
        inRange = inRange && number >= minimum;
    } else {
        number = value.get<int64_t>();
        inRange = number >= minimum && number <= maximum;
    }
    if (!inRange) {
        const std::string path = PathOf(place);
        if (m_notation == Notation::JsonPointer) {
            FailAt(path, "expected a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                             ", found " + value.dump());
        }
        FailAt(path, value.dump() + " is outside " + std::to_string(minimum) + " .. " + std::to_string(maximum));
    }
    // The narrowing loses nothing, since the callers, Int and RequiredInt, pass limits that are
    // themselves int32_t.
    return static_cast<int32_t>(number);
}

float AssetReader::NumberOf(const Json& value, const Place& place) const {
    if (!value.is_number()) FailAt(PathOf(place), "expected a number, found " + Found(value));
    const double number = value.get<double>();
    // Checked while still a double: 1e39 is finite here but above the largest float, about 3.4e38,
    // and converting it would be undefined.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        if (m_notation == Notation::JsonPointer) FailAt(PathOf(place), "expected a finite number, found " + value.dump());
        FailAt(PathOf(place), value.dump() + " is not a finite float");
    }
    return static_cast<float>(number);
}

template <int N, class V>
V AssetReader::VectorOf(const Json& value, const Place& place) const {
    const auto problem = [&value, this] {
        return "expected an array of " + std::to_string(N) + " numbers, found " + Found(value);
    };
    if (!value.is_array() || value.size() != N) FailAt(PathOf(place), problem());
    V result{};
    for (int i = 0; i < N; ++i) {
        const Json& element = value[static_cast<size_t>(i)];
        // Pointer notation names the bad element, such as "/size/1", by copying the place and
        // adding the index.
        if (m_notation == Notation::JsonPointer) {
            Place elementPlace = place;
            elementPlace.index = static_cast<size_t>(i);
            result[i] = NumberOf(element, elementPlace);
            continue;
        }
        // Member paths name the whole array for a bad element.
        if (!element.is_number()) FailAt(PathOf(place), problem());
        const double number = element.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
            FailAt(PathOf(place), problem());
        }
        result[i] = static_cast<float>(number);
    }
    return result;
}

template <int N, class V>
V AssetReader::Vector(std::string_view member, std::optional<V> fallback) {
    const Json* value = fallback ? Find(member) : &Require(member);
    // Null only gets here when there is a fallback, as Require throws otherwise.
    if (!value) return *fallback;
    return VectorOf<N, V>(*value, Place{member});
}

bool AssetReader::Bool(std::string_view member, bool fallback) {
    const Json* value = Find(member);
    if (!value) return fallback;
    if (!value->is_boolean()) Fail(member, "expected true or false, found " + Found(*value));
    return value->get<bool>();
}

int32_t AssetReader::Int(std::string_view member, int32_t fallback, int32_t minimum, int32_t maximum) {
    const Json* value = Find(member);
    // The fallback is returned as given, without the range check.
    if (!value) return fallback;
    return IntOf(*value, Place{member}, minimum, maximum);
}

int32_t AssetReader::RequiredInt(std::string_view member, int32_t minimum, int32_t maximum) {
    return IntOf(Require(member), Place{member}, minimum, maximum);
}

float AssetReader::Number(std::string_view member, std::optional<float> fallback) {
    const Json* value = fallback ? Find(member) : &Require(member);
    if (!value) return *fallback;
    return NumberOf(*value, Place{member});
}

float AssetReader::Positive(std::string_view member) {
    const float number = Number(member);
    // Tested after the conversion to float, so a positive 1e-50, which rounds to 0 as a float, is
    // refused too.
    if (!(number > 0.0f)) Fail(member, "expected a number above 0");
    return number;
}

std::string AssetReader::Text(std::string_view member, const std::string& fallback) {
    const Json* value = Find(member);
    return value ? TextOf(*value, Place{member}) : fallback;
}

std::string AssetReader::RequiredText(std::string_view member) {
    return TextOf(Require(member), Place{member});
}

std::string AssetReader::Name(std::string_view member) {
    std::string name = RequiredText(member);
    bool plain = !name.empty();
    // The loop variable is unsigned char because isalnum is undefined for negative char values. An
    // empty text has already failed above.
    for (unsigned char c : name) plain = plain && (std::isalnum(c) || c == '_' || c == '-');
    if (!plain) Fail(member, "expected a name of letters, digits, '_' or '-'");
    return name;
}

glm::vec2 AssetReader::Vec2(std::string_view member, std::optional<glm::vec2> fallback) {
    return Vector<2>(member, fallback);
}

glm::vec3 AssetReader::Vec3(std::string_view member, std::optional<glm::vec3> fallback) {
    return Vector<3>(member, fallback);
}

glm::vec4 AssetReader::Vec4(std::string_view member, std::optional<glm::vec4> fallback) {
    return Vector<4>(member, fallback);
}

glm::vec3 AssetReader::Size(std::string_view member) {
    const glm::vec3 size = Vec3(member);
    for (int i = 0; i < 3; ++i) {
        // Names the element in both notations, unlike VectorOf: [1, 0, 2] for "size" fails at
        // "/size/1" or "size[1]".
        if (!(size[i] > 0.0f)) FailAt(ElementPathOf(PathOf(member), static_cast<size_t>(i)), "expected a number above 0");
    }
    return size;
}

glm::vec3 AssetReader::Vec3Of(const Json& value, const std::string& path) const {
    // The Place points at the caller's path, which lives through the call. Nothing is marked as
    // read here, since the value was not looked up by member.
    return VectorOf<3, glm::vec3>(value, Place{{}, &path});
}

std::optional<AnimationCurve> AssetReader::Curve(std::string_view member) {
    const Json* value = Find(member);
    if (!value) return std::nullopt;
    // The key array's conversion knows nothing of the file, so its exceptions are rethrown as an
    // AssetError at this member, without the library's "[json.exception...]" prefix.
    try {
        return value->get<AnimationCurve>();
    } catch (const std::exception& e) {
        Fail(member, Assets::DescribeException(e));
    }
}

AssetReader AssetReader::Object(std::string_view member) {
    // The parent records only the member itself. The new reader starts its own list of read
    // members, so unknown members inside are found only by calling Finish on it as well.
    return AssetReader(Require(member), m_file, m_notation, PathOf(member));
}

const AssetReader::Json* AssetReader::Array(std::string_view member, bool required) {
    const Json* value = required ? &Require(member) : Find(member);
    if (value && !value->is_array()) Fail(member, "expected an array, found " + FoundShape(*value));
    return value;
}

const AssetReader::Json& AssetReader::RequiredArray(std::string_view member) {
    return *Array(member, true);
}

std::vector<AssetReader> AssetReader::Objects(std::string_view member, bool required) {
    std::vector<AssetReader> readers;
    const Json* array = Array(member, required);
    if (!array) return readers;
    readers.reserve(array->size());
    const std::string path = PathOf(member);
    for (size_t i = 0; i < array->size(); ++i) {
        // The reader's constructor refuses an element that is not an object, naming its place,
        // such as "/geometry/2".
        readers.emplace_back((*array)[i], m_file, m_notation, ElementPathOf(path, i));
    }
    return readers;
}

void AssetReader::Finish() const {
    for (auto it = m_object->begin(); it != m_object->end(); ++it) {
        // Matches by the value's address, which is what Find stored. A member whose getter was
        // skipped on some branch therefore fails as unknown, and the first such member ends the
        // check.
        if (std::find(m_read.begin(), m_read.end(), &*it) == m_read.end()) Fail(it.key(), "is not a known member");
    }
}

}  // namespace engine
