#pragma once
// The pause before a request that is retried without limit is sent again: 0.5 s after the first
// failure, doubling after each further one, never more than 30 s. So an unlimited retry never
// spins, while a short outage is still bridged quickly.
#include <cstdint>

namespace engine {

class RetryBackoff {
public:
    RetryBackoff() = delete;

    static constexpr float kFirstDelay = 0.5f;
    static constexpr float kMaxDelay = 30.0f;

    // Seconds to wait after the given number of failures in a row (1 for the first failure).
    static float Delay(int32_t failures);
};

}  // namespace engine
