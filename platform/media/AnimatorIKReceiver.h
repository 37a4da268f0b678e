#pragma once
// What a component on an animated object implements to place inverse-kinematics goals: the
// animator calls it once per frame while it is enabled, after the frame's updates.
#include <cstdint>

namespace media {

class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int32_t layerIndex) = 0;
};

}  // namespace media
