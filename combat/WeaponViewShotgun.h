#pragma once
// A shotgun's first-person view: it reloads shell by shell, one shell at the reload frame of each
// queued reload clip, and keeps reloading until the clip is full, a shot, or a switch.
#include <cstdint>
#include <memory>

#include "combat/WeaponView.h"

class WeaponViewShotgun : public WeaponView {
public:
    void PlayReload() override;
    void Init(media::AudioSource* audioSource) override;
    void StartReload() override;

    void RegisterReloadToAnimation();
    // One round from the spare rounds into the clip.
    void ShellReload();
    // The clip is full: reloading ends.
    void EndShellReload() { SetReloading(false); }

    std::shared_ptr<media::AnimationClip> _reloadStartClip, _reloadEndClip;
    int32_t _reloadFrame = 0;
};
