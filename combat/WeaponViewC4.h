#pragma once
// The bomb's first-person view: the press animation lasts the planting time.
#include <memory>

#include "combat/WeaponView.h"

class WeaponViewC4 : public WeaponView {
public:
    void PlayIdle() override;
    // Both the fire and the pressing clips last `seconds`, which must be positive.
    void PlayFire(float seconds) override;

    std::shared_ptr<media::AnimationClip> _pressingClip, _unpressedClip;
};
