/*
 * Keeps one component's playback values apart from the shared clip, so two components can play the
 * same clip at different times and speeds.
 */
#pragma once
// The play state of one clip in one clip-animation component: speed, time, weight, enabled.
#include <memory>
#include <string>
#include <utility>

#include "platform/media/AnimationClip.h"

namespace media {

class AnimationState {
public:
    AnimationState(std::string name, std::shared_ptr<AnimationClip> clip) : m_name(std::move(name)), m_clip(std::move(clip)) {}

    const std::string& Name() const { return m_name; }
    const std::shared_ptr<AnimationClip>& Clip() const { return m_clip; }
    // Needs a non-null clip; Animation::AddClip refuses null before it builds a state.
    float Length() const { return m_clip->Length(); }
    float Speed() const { return speed; }
    float Time() const { return time; }
    float Weight() const { return weight; }
    bool Enabled() const { return enabled; }

    // Animation writes these four fields directly; `time` is in clip seconds, not scaled by
    // `speed`.
    float speed = 1.0f;
    float time = 0.0f;
    float weight = 0.0f;
    bool enabled = false;

private:
    std::string m_name;
    std::shared_ptr<AnimationClip> m_clip;
};

}  // namespace media
