#pragma once
// Receives the clip events of a first-person view's animated object: sound cues ("PlayClip"),
// the sniper's re-scope at the end of its fire clip ("SniperFireEnd") and a shotgun's shell
// ("InsertShell").
#include <cstdint>
#include <memory>
#include <vector>

#include "combat/CustomAnimationEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/media/AnimationEventReceiver.h"
#include "platform/media/AudioSource.h"

class WeaponViewShotgun;

namespace PlayerService::Data {
class PlayerWeaponData;
}

class AnimAudioPlayer : public engine::Component, public media::AnimationEventReceiver {
public:
    void Init(std::shared_ptr<PlayerService::Data::PlayerWeaponData> weapon, media::AudioSource* audioSource,
              std::vector<CustomAnimationEvent> cues);
    void InitForShotgun(WeaponViewShotgun* shotgun);
    // The instance whose clip the shell-full and re-scope checks read: the one being deployed,
    // so a weapon bought during the match is checked as itself.
    void SetWeapon(std::shared_ptr<PlayerService::Data::PlayerWeaponData> weapon) { m_weapon = std::move(weapon); }

    // A cue index outside the cues is logged once and dropped.
    void PlayClip(int32_t index);
    void SniperFireEnd();
    void InsertShell();

    void OnAnimationEvent(const media::AnimationEvent& event) override;

private:
    std::shared_ptr<PlayerService::Data::PlayerWeaponData> m_weapon;
    engine::Ref<media::AudioSource> m_audioSource;
    std::vector<CustomAnimationEvent> m_cues;
    engine::Ref<WeaponViewShotgun> m_shotgun;
    bool m_badCueLogged = false;
};
