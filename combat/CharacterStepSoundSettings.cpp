/*
 * Picks a random clip from the array that fits a movement state, or from the fall clips, and a
 * random pitch around 1, with the numbers coming from the current engine generator.
 */
#include "combat/CharacterStepSoundSettings.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

std::shared_ptr<media::AudioClip> CharacterStepSoundSettings::Draw(const Clips& clips, const char* what) {
    if (clips.empty()) {
        engine::LogError(std::string("Character step sounds: no ") + what + " clip");
        return nullptr;
    }
    // The upper bound is left out of the draw, so four clips give an index from 0 to 3.
    return clips[static_cast<size_t>(engine::Random::Current()->Range(0, static_cast<int32_t>(clips.size())))];
}

std::shared_ptr<media::AudioClip> CharacterStepSoundSettings::GetRandomSound(PlayerMovementState state) const {
    switch (state) {
        case PlayerMovementState::InAir: return Draw(JumpClips, "jump");
        case PlayerMovementState::OnLadder: return Draw(LadderClips, "ladder");
        default: return Draw(WalkClips, "walk");
    }
}

float CharacterStepSoundSettings::GetRandomPitch() const {
    return 1.0f + engine::Random::Current()->Range(-PitchRandomization, PitchRandomization);
}

std::shared_ptr<media::AudioClip> CharacterStepSoundSettings::GetRandomFallSound() const { return Draw(FallClips, "fall"); }
