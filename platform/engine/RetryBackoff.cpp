/*
 * Doubling stops at the cap, so failure 7 computes 32 and returns 30.
 */
#include "platform/engine/RetryBackoff.h"

namespace engine {

float RetryBackoff::Delay(int32_t failures) {
    float delay = kFirstDelay;
    for (int32_t i = 1; i < failures && delay < kMaxDelay; ++i) delay *= 2.0f;
    return delay < kMaxDelay ? delay : kMaxDelay;
}

}  // namespace engine
