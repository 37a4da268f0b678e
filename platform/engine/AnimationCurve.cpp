/*
 * Evaluates a curve through timed keys with cubic Hermite interpolation, and converts keys and
 * curves to and from JSON. Evaluate and AddKey search by bisection, so the keys must stay sorted
 * by time: the constructor sorts them and AddKey inserts at the right place. The factories and the
 * JSON reader build through that constructor and need no order of their own. Bad JSON throws
 * nlohmann exceptions whose text names the key and member at fault.
 */
#include "platform/engine/AnimationCurve.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

// Compares time alone, so keys at the same time count as ties and their order is decided by how
// they were added.
bool TimeLess(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// A JSON number as a float; one beyond the float range is refused (the cast would be undefined).
float ToFloat(const nlohmann::json& number, const std::string& what) {
    const double d = number.get<double>();
    // Written as a negated <= so that NaN, for which the comparison is false, is refused as well.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        throw nlohmann::json::out_of_range::create(406, what + " is out of the float range", &number);
    }
    return static_cast<float>(d);
}

// An absent optional member reads as 0, but one that is present must be a number: an explicit null
// is refused.
float NumberMember(const nlohmann::json& j, const char* name, bool required, const std::string& where) {
    const auto it = j.find(name);
    if (it == j.end()) {
        if (!required) return 0.0f;
        throw nlohmann::json::out_of_range::create(403, where + ": key '" + name + "' not found", &j);
    }
    if (!it->is_number()) {
        throw nlohmann::json::type_error::create(
            302, where + ": '" + name + "' must be a number, but is " + it->type_name(), &j);
    }
    return ToFloat(*it, where + ": '" + name + "'");
}

Keyframe KeyFromJson(const nlohmann::json& j, const std::string& where) {
    Keyframe key;
    // The short form [time, value] leaves both tangents at Keyframe's defaults.
    if (j.is_array()) {
        if (j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
            throw nlohmann::json::type_error::create(302, where + ": a key pair must be [time, value] (two numbers)", &j);
        }
        key.time = ToFloat(j[0], where + ": the time");
        key.value = ToFloat(j[1], where + ": the value");
        return key;
    }
    if (!j.is_object()) {
        throw nlohmann::json::type_error::create(
            302, where + ": a key must be an object or a [time, value] pair, but is " + j.type_name(), &j);
    }
    key.time = NumberMember(j, "time", true, where);
    key.value = NumberMember(j, "value", true, where);
    key.inTangent = NumberMember(j, "inTangent", false, where);
    key.outTangent = NumberMember(j, "outTangent", false, where);
    return key;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_keys(std::move(keys)) {
    // Stable, so keys with equal times keep the order given; Evaluate depends on that order at a
    // jump.
    std::stable_sort(m_keys.begin(), m_keys.end(), TimeLess);
}

// Both tangents equal the slope, which makes the cubic a straight line. From (0, 0) to (2, 10) the
// slope is 5. Equal times would divide by zero, so they yield a single key with the end value.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1}});
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v}});
    return AnimationCurve({Keyframe{t0, v}, Keyframe{t1, v}});
}

// Outside the keys the curve holds its first or last value, and without keys it is 0. Where
// several keys share the time t, the search passes them all, so the last of them applies from that
// time on.
float AnimationCurve::Evaluate(float t) const {
    if (m_keys.empty()) return 0.0f;
    // The first key later than t; a NaN t compares false everywhere and lands on the last value.
    const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    if (next == m_keys.begin()) return m_keys.front().value;
    if (next == m_keys.end()) return m_keys.back().value;
    const Keyframe& k0 = *(next - 1);
    const Keyframe& k1 = *next;
    const float m0 = k0.outTangent;
    const float m1 = k1.inTangent;
    // An infinite tangent makes the segment a step: k0's value holds until t reaches k1.time. It
    // also keeps infinity out of the sum below, where it could produce NaN.
    if (std::isinf(m0) || std::isinf(m1)) return k0.value;

    const float dt = k1.time - k0.time;  // > 0: k0.time <= t < k1.time
    // The position within the segment, from 0 up to but not including 1.
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The four Hermite weights: h00 and h01 blend the two values, h10 and h11 the two tangents.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are per unit of time, so dt scales them to the segment. For the line from (0, 0) to
    // (2, 10) at t = 1, s is 0.5 and the weights are 0.5, 0.125, 0.5 and -0.125: 0 + 1.25 + 5 -
    // 1.25 = 5.
    return h00 * k0.value + h10 * dt * m0 + h01 * k1.value + h11 * dt * m1;
}

// Inserts behind keys of the same time and returns the new index: adding time 1 to 0, 1, 1, 2
// gives 3. Indexes of later keys move up by one.
int32_t AnimationCurve::AddKey(const Keyframe& key) {
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key, TimeLess);
    const auto inserted = m_keys.insert(at, key);
    return static_cast<int32_t>(inserted - m_keys.begin());
}

// Exact float comparison without tolerance; a key holding NaN does not even equal itself.
bool operator==(const Keyframe& a, const Keyframe& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
}

bool operator==(const AnimationCurve& a, const AnimationCurve& b) { return a.m_keys == b.m_keys; }

// Writes all four members, so a key read from the short pair form comes back out as an object.
void to_json(nlohmann::json& j, const Keyframe& key) {
    j = nlohmann::json{{"time", key.time}, {"value", key.value}, {"inTangent", key.inTangent}, {"outTangent", key.outTangent}};
}

void from_json(const nlohmann::json& j, Keyframe& key) { key = KeyFromJson(j, "curve key"); }

void to_json(nlohmann::json& j, const AnimationCurve& curve) {
    j = nlohmann::json::array();
    for (const Keyframe& key : curve.keys()) j.push_back(key);
}

void from_json(const nlohmann::json& j, AnimationCurve& curve) {
    if (!j.is_array()) {
        throw nlohmann::json::type_error::create(
            302, std::string("a curve must be an array of keys, but is ") + j.type_name(), &j);
    }
    // Keys are gathered in a local vector first, so an exception on a bad key leaves the target
    // curve unchanged.
    std::vector<Keyframe> keys;
    keys.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) keys.push_back(KeyFromJson(j[i], "curve key " + std::to_string(i)));
    // Goes through the sorting constructor, so the keys in the array may come in any order.
    curve = AnimationCurve(std::move(keys));
}

}  // namespace engine
