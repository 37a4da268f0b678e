/*
 * Plays a shotgun reload as a chain of queued clips: start, one reload clip for each missing
 * shell, end, idle. Init puts an InsertShell event on the reload clip, and ShellReload moves one
 * round, so the ammunition grows shell by shell and not at the end.
 */
#include "combat/WeaponViewShotgun.h"

#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/AnimAudioPlayer.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponData.h"
#include "platform/engine/GameObject.h"

void WeaponViewShotgun::Init(media::AudioSource* audioSource) {
    WeaponView::Init(audioSource);
    if (media::Animation* animation = _animation.Get())
        if (AnimAudioPlayer* player = animation->GetComponent<AnimAudioPlayer>()) player->InitForShotgun(this);
    RegisterReloadToAnimation();
}

void WeaponViewShotgun::RegisterReloadToAnimation() {
    // Views made from one template share the clip, so an event already there must not be added
    // again, or each clip would insert twice. Frame 12 at 30 frames per second gives 0.4 seconds.
    if (_reloadClip && _reloadClip->Events().empty() && _reloadClip->FrameRate() > 0.0f)
        _reloadClip->AddEvent({static_cast<float>(_reloadFrame) / _reloadClip->FrameRate(), "InsertShell", 0});
}

void WeaponViewShotgun::StartReload() {
    const bool melee = _weaponData && _weaponData->SlotType() == SlotTypes::Melee;
    if (LocalInventoryManager::Instance()->IsAmmoFull() || melee || m_reloading) return;
    SetReloading(true);
    PlayReload();
}

void WeaponViewShotgun::PlayReload() {
    media::Animation* animation = _animation.Get();
    if (!animation || !_weapon || !_weapon->LevelData() || !_weapon->AmmoData()) return;
    if (_reloadStartClip) {
        if (media::AnimationState* start = animation->State(_reloadStartClip->Name())) start->speed = 1.0f;
        animation->Play(_reloadStartClip->Name());
    }
    if (_reloadClip) {
        if (media::AnimationState* reload = animation->State(_reloadClip->Name())) {
            const float reloadTime = _weapon->LevelData()->ReloadTime;
            reload->speed = SpeedFor(*_reloadClip, reloadTime);
            // With 8 per clip and 5 loaded, 3 clips are queued; a full clip queues none.
            const int32_t shells = _weapon->LevelData()->AmmoPerClip - _weapon->AmmoData()->CurrentAmmoInClip();
            for (int32_t i = 0; i < shells; ++i) animation->PlayQueued(reload->Name());
        }
    }
    if (_reloadEndClip) animation->PlayQueued(_reloadEndClip->Name());
    if (_idleClip) animation->PlayQueued(_idleClip->Name());
}

void WeaponViewShotgun::ShellReload() {
    if (_weapon && _weapon->AmmoData()) _weapon->AmmoData()->Reload(ReloadTypes::One, true);
}
