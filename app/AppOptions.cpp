/*
 * Checks numeric run options against the bounds in the header and words the refusal of the first
 * one that fails.
 */
#include "app/AppOptions.h"

#include <cmath>
#include <sstream>

namespace app {
namespace {

std::string Show(double value) {
    // Whole values print as integers, so the seconds limit reads 1000000 and not 1e+06 as the
    // stream would give. The finite test comes first because casting nan or infinity to int64_t is
    // undefined.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<int64_t>(value));
    }
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

std::optional<std::string> FindBadOption(const AppOptions& options) {
    // Written so that nan fails every comparison and is refused with the rest.
    if (!(options.fps >= kMinFps && options.fps <= kMaxFps)) {
        return "--fps must be from " + Show(kMinFps) + " to " + Show(kMaxFps) + " (got " + Show(options.fps) + ")";
    }
    if (options.seconds && !(*options.seconds > 0.0 && *options.seconds <= kMaxSeconds)) {
        return "--seconds must be above 0 and at most " + Show(kMaxSeconds) + " (got " + Show(*options.seconds) + ")";
    }
    if (options.frames && *options.frames <= 0) {
        return "--frames must be above 0 (got " + std::to_string(*options.frames) + ")";
    }
    return std::nullopt;
}

}  // namespace app
