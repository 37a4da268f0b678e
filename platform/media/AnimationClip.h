#pragma once
// A clip asset: name, length, frame rate, whether it loops, and its events. Clips are shared by
// every component that plays them, so an event added to a clip stays on it for all of them.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/media/AnimationEvent.h"

namespace media {

class AnimationClip {
public:
    static constexpr size_t kMaxEvents = 64;

    AnimationClip() = default;
    AnimationClip(std::string name, float length, float frameRate = 30.0f, bool loop = false)
        : m_name(std::move(name)), m_length(length), m_frameRate(frameRate), m_loop(loop) {}

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    float Length() const { return m_length; }
    float FrameRate() const { return m_frameRate; }
    bool Loop() const { return m_loop; }

    // Adds an event, kept in time order (equal times in the order added). An event outside the
    // clip, at a time that is not a number, or past kMaxEvents is logged and dropped.
    bool AddEvent(const AnimationEvent& event);
    const std::vector<AnimationEvent>& Events() const { return m_events; }

private:
    std::string m_name;
    float m_length = 1.0f;
    float m_frameRate = 30.0f;
    bool m_loop = false;
    std::vector<AnimationEvent> m_events;
};

}  // namespace media
