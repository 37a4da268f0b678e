#pragma once
// A keyed float curve (tuning curves: weapon spread and recoil over a burst, aim assist by distance).
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <vector>

namespace engine {

// One key: the curve passes through (time, value); the tangents are slopes in value per unit time,
// inTangent on the key's left side and outTangent on its right.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (keys with equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1): both tangents are the line's slope.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1 (flat tangents).
    static AnimationCurve Constant(float t0, float t1, float v);

    // Between two keys: the cubic Hermite spline through them, using the left key's outTangent and
    // the right key's inTangent. An infinite tangent on either side makes the segment a step that
    // holds the left key's value. Before the first key the first key's value, from the last key on
    // the last key's value. An empty curve gives 0, a single key its value. Where two keys share a
    // time the curve jumps there and takes the later key's value at that time.
    float Evaluate(float t) const;

    // Inserts a key in time order (after keys with the same time) and returns its index.
    int32_t AddKey(const Keyframe& key);
    int32_t AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }

    const std::vector<Keyframe>& keys() const { return m_keys; }
    // The number of keys.
    int32_t length() const { return static_cast<int32_t>(m_keys.size()); }

    friend bool operator==(const AnimationCurve& a, const AnimationCurve& b);

private:
    std::vector<Keyframe> m_keys;  // sorted by time
};

bool operator==(const Keyframe& a, const Keyframe& b);

// JSON: an array of keys, each either {"time": t, "value": v, "inTangent": a, "outTangent": b}
// (tangents optional, 0 when left out) or a pair [t, v] (tangents 0). Writing gives the object form
// with all four members. A wrong shape throws nlohmann::json::exception with a message naming the
// key's index and member.
void to_json(nlohmann::json& j, const Keyframe& key);
void from_json(const nlohmann::json& j, Keyframe& key);
void to_json(nlohmann::json& j, const AnimationCurve& curve);
void from_json(const nlohmann::json& j, AnimationCurve& curve);

}  // namespace engine
