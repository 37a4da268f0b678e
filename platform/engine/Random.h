#pragma once
// The world's random numbers: one seedable std::mt19937 per world, so a seed replays a run.
// Every draw below is computed by our own code from the generator's 32-bit outputs (no
// std::uniform_*_distribution, whose results differ between standard libraries), so the same seed
// gives the same sequence everywhere.
#include <glm/glm.hpp>

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint32_t seed = 0);
    Random(const Random&) = default;
    Random& operator=(const Random&) = default;
    ~Random();

    // Restarts the sequence.
    void Seed(uint32_t seed);

    // Uniform in [a, b): the upper bound is excluded. Returns a (drawing nothing) when b <= a.
    int32_t Range(int32_t a, int32_t b);
    // Uniform in [a, b], both ends included; the bounds are swapped when b < a.
    float Range(float a, float b);
    // Uniform in [0, 1], both ends included.
    float Value();
    // A point uniformly distributed inside (or on) the sphere of radius 1.
    glm::vec3 InsideUnitSphere();
    // A point uniformly distributed on the sphere of radius 1 (length 1).
    glm::vec3 OnUnitSphere();
    // A point uniformly distributed inside (or on) the circle of radius 1.
    glm::vec2 InsideUnitCircle();

    // The generator's next raw 32-bit output.
    uint32_t NextUInt32() { return static_cast<uint32_t>(m_engine()); }

    // The generator of the calling thread's world; never null. Throws std::logic_error when no
    // world runs on the thread.
    static Random* Current();

private:
    // Uniform in [-1, 1].
    float Signed() { return Value() * 2.0f - 1.0f; }

    std::mt19937 m_engine;
};

}  // namespace engine
