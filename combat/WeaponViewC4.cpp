/*
 * Plays the press by blending a pressing clip over the fire clip, both fitted to the same
 * duration, and returns to idle by rewinding the press and freezing the fire clip. Unlike the base
 * PlayFire, the caller's seconds are never replaced by the level's FireRate.
 */
#include "combat/WeaponViewC4.h"

void WeaponViewC4::PlayFire(float seconds) {
    media::Animation* animation = _animation.Get();
    if (!animation || !_fireClip) return;
    media::AnimationState* fire = animation->State(_fireClip->Name());
    if (!fire) return;
    fire->speed = SpeedFor(*_fireClip, seconds);
    if (_pressingClip)
        if (media::AnimationState* pressing = animation->State(_pressingClip->Name()))
            pressing->speed = SpeedFor(*_pressingClip, seconds);
    animation->Rewind(fire->Name());
    animation->Play(fire->Name());
    if (_pressingClip) animation->Blend(_pressingClip->Name(), 1.0f, 0.0f);
}

void WeaponViewC4::PlayIdle() {
    WeaponView::PlayIdle();
    media::Animation* animation = _animation.Get();
    if (!animation) return;
    if (_pressingClip) animation->Rewind(_pressingClip->Name());
    if (_unpressedClip) animation->Blend(_unpressedClip->Name(), 1.0f, 0.0f);
    // Holds the fire state still; the next PlayFire sets its speed again.
    if (_fireClip)
        if (media::AnimationState* fire = animation->State(_fireClip->Name())) fire->speed = 0.0f;
}
