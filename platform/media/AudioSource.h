#pragma once
// A sound emitter on an object. Headless: nothing is heard; every play is recorded with the clip,
// pitch, spatial blend, priority and output group it had at that moment.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioMixerGroup.h"
#include "platform/media/MediaRecord.h"

namespace media {

class AudioSource : public engine::Component {
public:
    struct Play {
        std::string clip;
        float pitch = 1.0f;
        float spatialBlend = 0.0f;
        int32_t priority = 128;
        std::string group;  // empty: no group
        bool oneShot = false;
    };

    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
    void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
    float Pitch() const { return m_pitch; }
    void SetPitch(float pitch) { m_pitch = pitch; }
    float Volume() const { return m_volume; }
    void SetVolume(float volume) { m_volume = volume; }
    // 0 is flat (two-dimensional), 1 fully positional.
    float SpatialBlend() const { return m_spatialBlend; }
    void SetSpatialBlend(float blend);
    // 0 is the highest priority, 256 the lowest.
    int32_t Priority() const { return m_priority; }
    void SetPriority(int32_t priority);
    const std::shared_ptr<AudioMixerGroup>& OutputAudioMixerGroup() const { return m_group; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { m_group = std::move(group); }

    // Plays the source's clip; without a clip nothing plays (logged once).
    void PlayClip();
    // Plays the clip once over whatever the source already plays; a missing clip is logged once.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip);
    void Stop() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }

    const MediaRecord<Play>& Plays() const { return m_plays; }
    // Plays of a clip of that name among those still recorded.
    int32_t CountPlays(const std::string& clip) const;

private:
    void Record(const AudioClip& clip, bool oneShot);

    std::shared_ptr<AudioClip> m_clip;
    std::shared_ptr<AudioMixerGroup> m_group;
    float m_pitch = 1.0f;
    float m_volume = 1.0f;
    float m_spatialBlend = 0.0f;
    int32_t m_priority = 128;
    bool m_playing = false;
    bool m_missingClipLogged = false;
    MediaRecord<Play> m_plays;
};

}  // namespace media
