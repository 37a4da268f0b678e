/*
 * Numbers the four limbs from 0, as Animator indexes its goals.
 */
#pragma once
#include <cstdint>

namespace media {

enum class AvatarIKGoal : int32_t { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

}  // namespace media
