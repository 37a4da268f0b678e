/*
 * Turns play requests into records that copy the source's settings at that moment, so later
 * changes to pitch or group leave earlier plays as they were.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace media {

void AudioSource::SetSpatialBlend(float blend) { m_spatialBlend = std::clamp(blend, 0.0f, 1.0f); }

void AudioSource::SetPriority(int32_t priority) { m_priority = std::clamp(priority, 0, 256); }

void AudioSource::PlayClip() {
    if (!m_clip) {
        // The flag is shared with PlayOneShot, so the source warns once in all, whichever method
        // first lacks a clip.
        if (!m_missingClipLogged) engine::LogWarning("Audio source on \"" + GetGameObject()->Name() + "\" has no clip to play");
        m_missingClipLogged = true;
        return;
    }
    m_playing = true;
    Record(*m_clip, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) {
        if (!m_missingClipLogged) engine::LogWarning("Audio source on \"" + GetGameObject()->Name() + "\" was asked to play no clip");
        m_missingClipLogged = true;
        return;
    }
    // m_playing is left alone: a one-shot neither starts nor ends the source's own clip.
    Record(*clip, true);
}

void AudioSource::Record(const AudioClip& clip, bool oneShot) {
    m_plays.Add(Play{clip.Name(), m_pitch, m_spatialBlend, m_priority, m_group ? m_group->Name() : std::string(), oneShot});
}

int32_t AudioSource::CountPlays(const std::string& clip) const {
    int32_t count = 0;
    for (const auto& entry : m_plays.Entries()) count += entry.value.clip == clip ? 1 : 0;
    return count;
}

}  // namespace media
