#pragma once
// A timed event on a clip: at `time` seconds of clip time the handler named `functionName` of the
// animated object is called with `intParameter`.
#include <cstdint>
#include <string>

namespace media {

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    int32_t intParameter = 0;
};

}  // namespace media
