#pragma once
// The game's sounds outside the characters; for now the freeze beep of the round start, played
// on the in-game source.
#include <memory>

#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"

class SoundManager : public SingletonComponent<SoundManager> {
public:
    static constexpr const char* kFreezeBipClip = "FreezeBip";

    // Plays the freeze beep on the in-game source, stopping what it played before.
    void PlayFreezeBipSound();

    media::AudioSource* InGameSource() const { return m_inGameSource.Get(); }
    std::shared_ptr<media::AudioClip> FreezeBipSound = std::make_shared<media::AudioClip>(kFreezeBipClip, 0.2f);

protected:
    void Awake() override;

private:
    engine::Ref<media::AudioSource> m_inGameSource;
};
