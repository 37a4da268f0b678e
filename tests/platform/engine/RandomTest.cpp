/*
 * Checks that the random generator repeats exactly for a given seed and that its draws keep to
 * their documented bounds. The tests on ranges and shapes build their own generator with a fixed
 * seed, so even the statistical checks give the same result on each run. The helper that mixes the
 * kinds of draw serves the determinism tests, where two sequences are compared value by value. The
 * last test leaves local generators behind and looks at the one owned by the running world.
 */
#include "platform/engine/Random.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

using engine::Random;

namespace {

// A mix of every kind of draw, so determinism covers them all.
std::vector<float> Draws(Random& r) {
    // Every draw advances the same generator, so a draw that used up a different amount of its
    // output would shift the values after it and show up in the comparison. Each round adds 11
    // floats, 2200 in total.
    std::vector<float> out;
    for (int i = 0; i < 200; ++i) {
        out.push_back(static_cast<float>(r.Range(-50, 50)));
        out.push_back(r.Range(-2.0f, 3.0f));
        out.push_back(r.Value());
        const glm::vec3 in = r.InsideUnitSphere();
        const glm::vec3 on = r.OnUnitSphere();
        const glm::vec2 circle = r.InsideUnitCircle();
        out.insert(out.end(), {in.x, in.y, in.z, on.x, on.y, on.z, circle.x, circle.y});
    }
    return out;
}

}  // namespace

TEST(Random, SameSeedSameSequence) {
    Random a(1234);
    Random b(1234);
    EXPECT_EQ(Draws(a), Draws(b));

    Random c(1235);
    Random d(1234);
    EXPECT_NE(Draws(c), Draws(d));
}

TEST(Random, SeedRestartsTheSequence) {
    Random r(99);
    const auto first = Draws(r);
    // Seeding happens in the middle of a used sequence, so anything left over from earlier draws
    // would make the second run differ.
    r.Seed(99);
    EXPECT_EQ(Draws(r), first);
}

TEST(Random, SequenceIsPinned) {
    // The generator is the standard mt19937; its first output for seed 0 is fixed by the
    // C++ standard, and our draws are built from it by our own code.
    Random r(0);
    EXPECT_EQ(r.NextUInt32(), 2357136044u);
    Random defaultSeed;
    EXPECT_EQ(defaultSeed.NextUInt32(), 2357136044u);
    // A change of the drawing code would change recorded replays: pin a few results.
    Random pinned(0);
    std::vector<int32_t> ints;
    for (int i = 0; i < 5; ++i) ints.push_back(pinned.Range(0, 100));
    Random again(0);
    std::vector<int32_t> expected;
    for (int i = 0; i < 5; ++i) {
        // Multiplying by the width and keeping the upper 32 bits scales a raw output to 0 through
        // 99. The first output, 2357136044, is about 0.5488 of 2^32, so it becomes 54. The 64-bit
        // cast is needed because the product does not fit in 32 bits.
        expected.push_back(static_cast<int32_t>((static_cast<uint64_t>(again.NextUInt32()) * 100u) >> 32));
    }
    EXPECT_EQ(ints, expected);
}

TEST(Random, IntRangeExcludesTheUpperBound) {
    Random r(5);
    std::set<int32_t> seen;
    for (int i = 0; i < 10000; ++i) {
        const int32_t v = r.Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10u);  // 0 through 9 all come up

    for (int i = 0; i < 1000; ++i) {
        const int32_t v = r.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2) << v;
    }
    for (int i = 0; i < 100; ++i) ASSERT_EQ(r.Range(7, 8), 7);
}

TEST(Random, IntRangeWithBNotAboveAReturnsA) {
    Random r(5);
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(10, 3), 10);
    // The extreme case of reversed bounds: a plain b - a would overflow int32_t here.
    EXPECT_EQ(r.Range(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()),
              std::numeric_limits<int32_t>::max());
}

// The width of this range is 2^32 - 1, which fits in an unsigned 32-bit number but not in a signed
// one. Seeing both signs shows that the range has not collapsed to one side.
TEST(Random, IntRangeOverTheWholeIntRange) {
    Random r(11);
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = r.Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        ASSERT_LT(v, std::numeric_limits<int32_t>::max());
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(Random, FloatRangeIncludesBothEndsAndSwaps) {
    Random r(3);
    float lowest = 10.0f;
    float highest = -10.0f;
    for (int i = 0; i < 10000; ++i) {
        const float v = r.Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        // Reversed float bounds are swapped, unlike reversed integer bounds, which just return the
        // first argument.
        const float s = r.Range(5.0f, 1.0f);
        ASSERT_GE(s, 1.0f);
        ASSERT_LE(s, 5.0f);
    }
    // The range is 4 wide, so the outer 0.1 at each end should catch about 250 of the 10000 draws.
    EXPECT_LT(lowest, -1.4f);
    EXPECT_GT(highest, 2.4f);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);

    const float max = std::numeric_limits<float>::max();
    for (int i = 0; i < 100; ++i) {
        // The width, max - (-max), overflows a float to infinity, so a result computed from it
        // directly would not be finite.
        const float v = r.Range(-max, max);
        ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(Random, ValueIsInTheUnitInterval) {
    Random r(8);
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    // The mean of 10000 uniform draws strays from 0.5 by about 0.003, so 0.02 leaves ample room
    // while still catching a skew.
    EXPECT_NEAR(sum / 10000.0, 0.5, 0.02);
}

TEST(Random, SpherePointsAndCirclePoints) {
    Random r(21);
    glm::vec3 meanOn(0.0f);
    for (int i = 0; i < 5000; ++i) {
        const glm::vec3 in = r.InsideUnitSphere();
        ASSERT_LE(glm::length(in), 1.0f + 1e-6f);
        const glm::vec3 on = r.OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        meanOn += on;
        const glm::vec2 c = r.InsideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
    }
    meanOn /= 5000.0f;
    // For evenly spread directions the mean of 5000 unit vectors has a length near 1/sqrt(5000),
    // about 0.014. Points covering only half the sphere would give about 0.5.
    EXPECT_LT(glm::length(meanOn), 0.05f);  // no favoured direction
}

WORLD_TEST(Random, CurrentIsTheGeneratorOfTheWorldSeededFromItsConfig) {
    ASSERT_EQ(Random::Current(), &World().GetRandom());
    // Also shows that setting up the world has drawn nothing from it, since this is still the
    // first output.
    EXPECT_EQ(Random::Current()->NextUInt32(), 2357136044u);  // the default seed, 0
}
