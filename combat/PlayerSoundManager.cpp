/*
 * Turns CurrentMovementState, which the class only reads, into one-shot sounds on each physics
 * step. A remote avatar sounds only on ladders; the local one is checked for air first, then for a
 * landing, then for ladder or footsteps. Jump, footstep and ladder sounds share StepSound, which
 * picks the clip by the current state, while the landing has its own clip. A missing source or
 * settings object leaves its sounds out without an error.
 */
#include "combat/PlayerSoundManager.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "combat/CharacterStepSoundSettings.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/WeaponViewManager.h"
#include "core/GameEnums.h"

void PlayerSoundManager::SetIsLocal(bool value) {
    m_isLocal = value;
    SetAudioMixerGroups();
}

// Without settings the routing stays as it was, so settings assigned after Awake need another
// call.
void PlayerSoundManager::SetAudioMixerGroups() {
    if (!_settings) return;
    const PlayerNetworkSettings& s = *_settings;
    if (media::AudioSource* general = _generalSource.Get()) general->SetOutputAudioMixerGroup(m_isLocal ? s.FPGeneral : s.TPGeneral);
    if (media::AudioSource* impact = _impactSource.Get()) impact->SetOutputAudioMixerGroup(m_isLocal ? s.FPImpact : s.TPImpact);
    if (media::AudioSource* walking = _walkingSource.Get()) walking->SetOutputAudioMixerGroup(m_isLocal ? s.FPWalking : s.TPWalking);
}

void PlayerSoundManager::PlayGetHitSound() {
    media::AudioSource* impact = _impactSource.Get();
    if (!impact || !_settings) return;
    impact->SetSpatialBlend(0.0f);
    impact->PlayOneShot(_settings->GetRandomHitSound());
}

void PlayerSoundManager::PlayHeadshotSound(bool /*deadShot*/) {
    media::AudioSource* impact = _impactSource.Get();
    if (!impact || !_settings) return;
    impact->SetSpatialBlend(0.0f);
    impact->PlayOneShot(_settings->GetRandomHeadShotSound());
}

void PlayerSoundManager::StepSound() {
    media::AudioSource* walking = _walkingSource.Get();
    if (!walking || !_stepSoundSettings) return;
    walking->SetPitch(_stepSoundSettings->GetRandomPitch());
    walking->PlayOneShot(_stepSoundSettings->GetRandomSound(CurrentMovementState));
}

void PlayerSoundManager::FixedUpdate() {
    const auto state = static_cast<PlayerMovementState>(CurrentMovementState);
    if (!m_isLocal) {
        // Off the ladder the reference place follows the avatar, so the first ladder step needs a
        // full _ladderStepDistance of movement.
        if (state == PlayerMovementState::OnLadder)
            LadderRule();
        else
            m_lastSoundPlace = GetTransform()->Position();
        return;
    }
    // FootstepCadence dereferences Instance(), so the local player stays silent while there is no
    // first-person view.
    if (!WeaponViewManager::TryInstance()) return;
    if (state == PlayerMovementState::InAir) {
        if (!m_jumpPlayed) StepSound();
        m_jumpPlayed = true;
        return;
    }
    if (m_jumpPlayed) {
        media::AudioSource* walking = _walkingSource.Get();
        if (walking && _stepSoundSettings) {
            walking->SetPitch(_stepSoundSettings->GetRandomPitch());
            walking->PlayOneShot(_stepSoundSettings->GetRandomFallSound());
        }
    }
    m_jumpPlayed = false;
    if (state == PlayerMovementState::OnLadder)
        LadderRule();
    else
        FootstepCadence();
}

void PlayerSoundManager::FootstepCadence() {
    m_lastSoundPlace = GetTransform()->Position();
    const int32_t count = static_cast<int32_t>(_stepMarks.size());
    if (count == 0) return;
    // Keeps the index valid if the marks were replaced by a shorter list.
    m_markIndex = std::clamp(m_markIndex, 0, count - 1);
    const float mark = _stepMarks[static_cast<size_t>(m_markIndex)];
    const float p = WeaponViewManager::Instance()->BobbingEvaluateTime();
    if (!m_falling) {
        if (mark > p) return;
        ++m_markIndex;
        StepSound();
        if (m_markIndex >= count) {
            // The mark just sounded is left out on the way back: marks 0.2, 0.5, 0.8 sound as 0.2,
            // 0.5, 0.8, 0.5, 0.2, 0.5. A single mark sounds in both directions.
            m_markIndex = count >= 2 ? count - 2 : 0;
            m_falling = true;
        }
    } else {
        if (mark < p) return;
        StepSound();
        --m_markIndex;
        if (m_markIndex < 0) {
            m_markIndex = count >= 2 ? 1 : count - 1;
            m_falling = false;
        }
    }
}

void PlayerSoundManager::LadderRule() {
    const glm::vec3 position = GetTransform()->Position();
    // Straight-line distance from the last sounded place: with a step of 1.0, a move of exactly
    // 1.0 is silent and 1.1 sounds. The excess is not carried over.
    if (glm::distance(m_lastSoundPlace, position) <= _ladderStepDistance) return;
    StepSound();
    m_lastSoundPlace = position;
}
