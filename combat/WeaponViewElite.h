#pragma once
// Dual pistols: shots alternate between the two fire clips, the second clip first.
#include <memory>

#include "combat/WeaponView.h"

class WeaponViewElite : public WeaponView {
public:
    void PlayFire(float seconds) override;

    std::shared_ptr<media::AnimationClip> _secondFireClip;

private:
    bool m_leftFire = false;
};
