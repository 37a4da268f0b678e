/*
 * Pins down how a curve turns a time into a value and how it is read from and written to JSON.
 * Keys are kept in order of time; between two of them the value follows a cubic Hermite segment
 * shaped by the left key's outTangent and the right key's inTangent, and outside them it stays at
 * the nearest key's value. Most expected numbers can be worked out by hand from that rule. The
 * JSON tests cover two key notations and the error texts for malformed input.
 */
#include "platform/engine/AnimationCurve.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurve, EmptyCurveIsZero) {
    const AnimationCurve curve;
    EXPECT_EQ(curve.length(), 0);
    EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(5.0f), 0.0f);
}

TEST(AnimationCurve, SingleKeyIsItsValueEverywhere) {
    // The tangents of 3 and -3 are there to show that they have no effect: a lone key has no
    // segment to shape, and the curve is not extended along its slope.
    const AnimationCurve curve({Keyframe{2.0f, 7.5f, 3.0f, -3.0f}});
    EXPECT_EQ(curve.Evaluate(-100.0f), 7.5f);
    EXPECT_EQ(curve.Evaluate(2.0f), 7.5f);
    EXPECT_EQ(curve.Evaluate(100.0f), 7.5f);
}

TEST(AnimationCurve, LinearIsAStraightLineAndClampsOutside) {
    // The slope is (20 - 10) / (3 - 1) = 5, so time 1.5 gives 10 + 0.5 * 5 = 12.5 and time 2.9
    // gives 10 + 1.9 * 5 = 19.5.
    const AnimationCurve curve = AnimationCurve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
    EXPECT_EQ(curve.length(), 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 10.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 15.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.9f), 19.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 20.0f);
    EXPECT_EQ(curve.Evaluate(0.0f), 10.0f);   // before the first key
    EXPECT_EQ(curve.Evaluate(-50.0f), 10.0f);
    EXPECT_EQ(curve.Evaluate(3.5f), 20.0f);   // after the last key
    EXPECT_EQ(curve.Evaluate(1e9f), 20.0f);
}

TEST(AnimationCurve, ConstantHoldsItsValue) {
    const AnimationCurve curve = AnimationCurve::Constant(0.0f, 1.0f, 0.25f);
    // The step of 0.125 is exact in binary, so the loop lands on 0, 1 and 2 precisely and covers
    // both ends as well as the outside.
    for (float t = -1.0f; t <= 2.0f; t += 0.125f) EXPECT_EQ(curve.Evaluate(t), 0.25f) << t;
}

TEST(AnimationCurve, FlatTangentsGiveSmoothstep) {
    // Keys given only time and value have both tangents at 0. At 0.25 that makes 3 * 0.0625 - 2 *
    // 0.015625 = 0.15625.
    const AnimationCurve curve({Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 1.0f}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), 0.84375f);
}

TEST(AnimationCurve, TangentsAreValuePerUnitTime) {
    // Tangents equal to the chord's slope over a 2-second span: the Hermite segment is the line.
    const AnimationCurve line({Keyframe{0.0f, 0.0f, 0.0f, 1.0f}, Keyframe{2.0f, 2.0f, 1.0f, 0.0f}});
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 1.5f);

    // A bump: both ends at 0, leaving upward with slope 2 and arriving with slope -2.
    // At the middle: h10 * dt * 2 + h11 * dt * (-2) = 0.125 + 0.125 (dt = 1).
    const AnimationCurve bump({Keyframe{0.0f, 0.0f, 0.0f, 2.0f}, Keyframe{1.0f, 0.0f, -2.0f, 0.0f}});
    EXPECT_FLOAT_EQ(bump.Evaluate(0.5f), 0.5f);
    EXPECT_GT(bump.Evaluate(0.1f), 0.0f);

    // The left key's inTangent and the right key's outTangent do not shape the segment between them.
    const AnimationCurve outer({Keyframe{0.0f, 0.0f, 50.0f, 0.0f}, Keyframe{1.0f, 1.0f, 0.0f, -50.0f}});
    EXPECT_FLOAT_EQ(outer.Evaluate(0.5f), 0.5f);
}

TEST(AnimationCurve, SeveralSegments) {
    // The second segment runs from time 1 to 3 and from value 1 down to -1, so its middle, time 2,
    // is at 0.
    const AnimationCurve curve({Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 1.0f}, Keyframe{3.0f, -1.0f}});
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 0.0f);  // middle of the second, flat-tangent segment
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), -1.0f);
}

TEST(AnimationCurve, KeysAreSortedAndAddKeyInsertsInOrder) {
    AnimationCurve curve({Keyframe{2.0f, 2.0f}, Keyframe{0.0f, 0.0f}});
    ASSERT_EQ(curve.length(), 2);
    EXPECT_EQ(curve.keys()[0].time, 0.0f);
    EXPECT_EQ(curve.keys()[1].time, 2.0f);
    // AddKey returns the index where the key ended up. After 1 goes between 0 and 2, and -1 to the
    // front, there are four keys, so 9 is appended at index 4. Indexes taken earlier may shift
    // with each insertion.
    EXPECT_EQ(curve.AddKey(1.0f, 5.0f), 1);
    EXPECT_EQ(curve.AddKey(-1.0f, 5.0f), 0);
    EXPECT_EQ(curve.AddKey(9.0f, 5.0f), 4);
    EXPECT_EQ(curve.length(), 5);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, EqualTimesMakeAJump) {
    // Two keys share time 1. Up to that time the first one ends its segment at 0, and from exactly
    // 1 on the second one counts with 10. Their given order decides the direction of the jump, so
    // sorting must keep it.
    const AnimationCurve curve({Keyframe{0.0f, 0.0f}, Keyframe{1.0f, 0.0f}, Keyframe{1.0f, 10.0f}, Keyframe{2.0f, 10.0f}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.999f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 10.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 10.0f);
}

TEST(AnimationCurve, InfiniteTangentIsAStep) {
    const float inf = std::numeric_limits<float>::infinity();
    // Put into the Hermite formula, an infinite tangent would give infinity or NaN. Instead the
    // left value holds until the next key's time is reached.
    const AnimationCurve curve({Keyframe{0.0f, 1.0f, 0.0f, inf}, Keyframe{1.0f, 3.0f}});
    EXPECT_EQ(curve.Evaluate(0.0f), 1.0f);
    EXPECT_EQ(curve.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);
}

TEST(AnimationCurve, NaNTimeDoesNotCrash) {
    const AnimationCurve curve = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 2.0f);
    // Comparisons with NaN are false, so it fits no segment; the curve answers with its last key's
    // value.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 2.0f);
}

TEST(AnimationCurve, ReadsObjectKeysAndPairs) {
    // The keys are listed out of order and one has no tangents: reading sorts them, so index 0 is
    // the second object, and absent tangents become 0.
    const auto objects = nlohmann::json::parse(R"([
        {"time": 1, "value": 2, "inTangent": 0.5, "outTangent": -0.5},
        {"time": 0, "value": 4}
    ])").get<AnimationCurve>();
    ASSERT_EQ(objects.length(), 2);
    EXPECT_EQ(objects.keys()[0].time, 0.0f);
    EXPECT_EQ(objects.keys()[0].value, 4.0f);
    EXPECT_EQ(objects.keys()[0].inTangent, 0.0f);
    EXPECT_EQ(objects.keys()[1].inTangent, 0.5f);
    EXPECT_EQ(objects.keys()[1].outTangent, -0.5f);

    const auto pairs = nlohmann::json::parse("[[0, 0], [0.5, 1.25], [1, 3]]").get<AnimationCurve>();
    ASSERT_EQ(pairs.length(), 3);
    EXPECT_EQ(pairs.keys()[1].time, 0.5f);
    EXPECT_EQ(pairs.keys()[1].value, 1.25f);
    EXPECT_EQ(pairs.keys()[1].outTangent, 0.0f);

    EXPECT_EQ(nlohmann::json::array().get<AnimationCurve>().length(), 0);
}

TEST(AnimationCurve, WritesAndReadsBack) {
    const AnimationCurve curve({Keyframe{0.0f, 0.1f, 0.2f, 0.3f}, Keyframe{1.5f, -7.0f, 1e-8f, 4.0f}});
    const nlohmann::json j = curve;
    ASSERT_TRUE(j.is_array());
    EXPECT_EQ(j[0].at("inTangent").get<float>(), 0.2f);
    // Goes through text and compares exactly, so each float must survive printing and parsing
    // without loss, including 0.1f and the tiny 1e-8f.
    EXPECT_EQ(nlohmann::json::parse(j.dump()).get<AnimationCurve>(), curve);
}

TEST(AnimationCurve, WrongShapesThrowNamingTheProblem) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each expected text is only a part of the message. The index in it is the key's position in
    // the array, counted from 0, so the second key lacking a time is reported as key 1. The value
    // 1e300 is a valid double but too large for a float, and it is refused rather than turned into
    // infinity.
    const Case cases[] = {
        {R"({"time": 0})", "a curve must be an array"},
        {"3", "a curve must be an array"},
        {R"([{"time": 0, "value": 1}, {"value": 1}])", "curve key 1: key 'time' not found"},
        {R"([{"time": 0, "value": "high"}])", "curve key 0: 'value' must be a number, but is string"},
        {R"([{"time": 0, "value": 1, "inTangent": null}])", "curve key 0: 'inTangent' must be a number"},
        {"[[0, 1, 2]]", "curve key 0: a key pair must be [time, value]"},
        {R"([[0, "x"]])", "curve key 0: a key pair must be [time, value]"},
        {"[true]", "curve key 0: a key must be an object or a [time, value] pair, but is boolean"},
        {"[[0, 1e300]]", "curve key 0: the value is out of the float range"},
    };
    for (const auto& c : cases) {
        // Adds the JSON of this row to any failure reported in this round, as the checks below do
        // not name it.
        SCOPED_TRACE(c.json);
        try {
            (void)nlohmann::json::parse(c.json).get<AnimationCurve>();
            ADD_FAILURE() << "no exception";
        } catch (const nlohmann::json::exception& e) {
            // Only exceptions of the JSON library's base type are accepted; another type would
            // leave the loop and fail the test.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}
