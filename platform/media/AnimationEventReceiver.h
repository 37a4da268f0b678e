#pragma once
// What a component on an animated object implements to receive its clips' events by name.
#include "platform/media/AnimationEvent.h"

namespace media {

class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // Called for every event of a playing clip; a receiver ignores names it has no handler for.
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

}  // namespace media
