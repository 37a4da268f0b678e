#include "platform/engine/Random.h"

#include "platform/engine/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

Random::Random(uint32_t seed) : m_engine(seed) {}

Random::~Random() = default;

void Random::Seed(uint32_t seed) { m_engine.seed(seed); }

int32_t Random::Range(int32_t a, int32_t b) {
    if (b <= a) return a;
    // span fits in 32 bits: at most 2^32 - 1. Lemire's multiply-and-shift with rejection: unbiased.
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    uint64_t product = static_cast<uint64_t>(NextUInt32()) * span;
    auto low = static_cast<uint32_t>(product);
    if (low < span) {
        const uint32_t threshold = static_cast<uint32_t>(-span) % span;  // 2^32 mod span
        while (low < threshold) {
            product = static_cast<uint64_t>(NextUInt32()) * span;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<int32_t>(static_cast<int64_t>(a) + static_cast<int64_t>(product >> 32));
}

float Random::Value() {
    // 24 bits spread over [0, 1] so that both ends can come out.
    return static_cast<float>(static_cast<double>(NextUInt32() >> 8) / 16777215.0);
}

float Random::Range(float a, float b) {
    if (b < a) std::swap(a, b);
    const double v = Value();
    // In double, so even the widest float range neither overflows nor leaves [a, b] by rounding.
    const double x = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * v;
    return std::clamp(static_cast<float>(x), a, b);
}

glm::vec3 Random::InsideUnitSphere() {
    // Rejection from the cube: uniform in the ball; about half the draws are kept.
    for (;;) {
        const glm::vec3 p(Signed(), Signed(), Signed());
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    for (;;) {
        const glm::vec3 p = InsideUnitSphere();
        const float lengthSquared = glm::dot(p, p);
        if (lengthSquared > 1e-6f) return p / std::sqrt(lengthSquared);
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        const glm::vec2 p(Signed(), Signed());
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Random* Random::Current() { return &World::Require("random generator (engine::Random)").GetRandom(); }

}  // namespace engine
