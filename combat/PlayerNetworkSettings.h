#pragma once
// What an avatar's sounds and looks take from the mode's avatar settings: the spawn-protection
// effect's prefab, the six mixer groups of the first- and third-person sounds, and the hit sounds.
#include <memory>
#include <string>
#include <vector>

#include "platform/media/AudioClip.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioMixerGroup.h"

class PlayerNetworkSettings {
public:
    // Groups of the given mixer (the six character groups of a fresh one when none is given).
    explicit PlayerNetworkSettings(std::shared_ptr<media::AudioMixer> mixer = media::AudioMixer::WithCharacterGroups());

    std::string IlvulEffect = "IlvulEffect";
    std::shared_ptr<media::AudioMixerGroup> FPGeneral, FPImpact, FPWalking, TPGeneral, TPImpact, TPWalking;
    std::vector<std::shared_ptr<media::AudioClip>> HitSounds, HeadShotSounds;

    // Uniform draws; none (logged) from an empty list.
    std::shared_ptr<media::AudioClip> GetRandomHitSound() const;
    std::shared_ptr<media::AudioClip> GetRandomHeadShotSound() const;

private:
    std::shared_ptr<media::AudioMixer> m_mixer;
};
