#pragma once
// The body sounds of one avatar: the local player's footsteps on the marks of the first-person
// walking cycle, jump and landing sounds, ladder steps for every avatar, and the local player's
// hit sounds. Sources route to the first- or third-person mixer groups.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/media/AudioSource.h"

class CharacterStepSoundSettings;
class PlayerNetworkSettings;

class PlayerSoundManager : public engine::Script {
public:
    bool IsLocal() const { return m_isLocal; }
    void SetIsLocal(bool value);
    void SetAudioMixerGroups();
    void PlayGetHitSound();
    void PlayHeadshotSound(bool deadShot);

    int32_t CurrentMovementState = 1;  // PlayerMovementState

    // Set on the template (the avatar settings come with the game mode).
    std::shared_ptr<PlayerNetworkSettings> _settings;
    std::shared_ptr<CharacterStepSoundSettings> _stepSoundSettings;
    std::vector<float> _stepMarks;
    float _ladderStepDistance = 1.0f;
    engine::Ref<media::AudioSource> _generalSource, _impactSource, _walkingSource;

    void FixedUpdate() override;

protected:
    void Awake() override { SetAudioMixerGroups(); }
    void OnEnable() override { m_markIndex = 0; }

private:
    void StepSound();
    void FootstepCadence();
    void LadderRule();

    bool m_isLocal = false;
    int32_t m_markIndex = 0;
    bool m_falling = false;
    bool m_jumpPlayed = false;
    glm::vec3 m_lastSoundPlace{0.0f};
};
