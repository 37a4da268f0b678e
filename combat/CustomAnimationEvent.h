#pragma once
// A sound cue authored on a first-person view: the clip it belongs to, the sound, and the frame
// of that clip at which the sound plays.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/AudioClip.h"

struct CustomAnimationEvent {
    std::string AnimClipName;
    std::shared_ptr<media::AudioClip> AudioClip;
    int32_t Frame = 0;
};
