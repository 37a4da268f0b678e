/*
 * Inserts events into a clip in time order, after checking the time and the room left.
 */
#include "platform/media/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace media {

bool AnimationClip::AddEvent(const AnimationEvent& event) {
    // The std::isfinite test is needed because NaN would pass both comparisons; times of exactly 0
    // and m_length are accepted.
    if (!std::isfinite(event.time) || event.time < 0.0f || event.time > m_length) {
        engine::LogError("Clip \"" + m_name + "\": event \"" + event.functionName + "\" lies outside the clip");
        return false;
    }
    if (m_events.size() >= kMaxEvents) {
        engine::LogError("Clip \"" + m_name + "\": no room for event \"" + event.functionName + "\"");
        return false;
    }
    // Finds the first later event: with 0.2, 0.5 and 0.8 stored, a new 0.5 goes just before 0.8.
    const auto at = std::upper_bound(m_events.begin(), m_events.end(), event.time,
                                     [](float t, const AnimationEvent& e) { return t < e.time; });
    m_events.insert(at, event);
    return true;
}

}  // namespace media
