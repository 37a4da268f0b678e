#pragma once
// The body sounds of a character: walk, ladder, jump and fall clips, and how much their pitch
// varies. Each array holds at least one clip; the draws index into them.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/GameEnums.h"
#include "platform/media/AudioClip.h"

class CharacterStepSoundSettings {
public:
    using Clips = std::vector<std::shared_ptr<media::AudioClip>>;

    Clips WalkClips, LadderClips, JumpClips, FallClips;
    float PitchRandomization = 0.1f;

    // InAir: a jump clip; OnLadder: a ladder clip; any other state: a walk clip. None (logged)
    // when the chosen array is empty.
    std::shared_ptr<media::AudioClip> GetRandomSound(PlayerMovementState state) const;
    std::shared_ptr<media::AudioClip> GetRandomSound(int32_t state) const {
        return GetRandomSound(static_cast<PlayerMovementState>(state));
    }
    // 1 plus a uniform draw in -r..r.
    float GetRandomPitch() const;
    std::shared_ptr<media::AudioClip> GetRandomFallSound() const;

private:
    static std::shared_ptr<media::AudioClip> Draw(const Clips& clips, const char* what);
};
