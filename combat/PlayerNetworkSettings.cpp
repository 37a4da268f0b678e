#include "combat/PlayerNetworkSettings.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace {

std::shared_ptr<media::AudioClip> Draw(const std::vector<std::shared_ptr<media::AudioClip>>& clips, const char* what) {
    if (clips.empty()) {
        engine::LogError(std::string("Avatar settings: no ") + what + " sound");
        return nullptr;
    }
    return clips[static_cast<size_t>(engine::Random::Current()->Range(0, static_cast<int32_t>(clips.size())))];
}

}  // namespace

PlayerNetworkSettings::PlayerNetworkSettings(std::shared_ptr<media::AudioMixer> mixer) : m_mixer(std::move(mixer)) {
    if (!m_mixer) return;
    FPGeneral = m_mixer->AddGroup("FPGeneral");
    FPImpact = m_mixer->AddGroup("FPImpact");
    FPWalking = m_mixer->AddGroup("FPWalking");
    TPGeneral = m_mixer->AddGroup("TPGeneral");
    TPImpact = m_mixer->AddGroup("TPImpact");
    TPWalking = m_mixer->AddGroup("TPWalking");
}

std::shared_ptr<media::AudioClip> PlayerNetworkSettings::GetRandomHitSound() const { return Draw(HitSounds, "hit"); }

std::shared_ptr<media::AudioClip> PlayerNetworkSettings::GetRandomHeadShotSound() const {
    return Draw(HeadShotSounds, "head-shot");
}
