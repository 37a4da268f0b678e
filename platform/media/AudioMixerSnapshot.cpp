/*
 * Pairs a mix name with its shared mixer and forwards transitions there; with a null mixer,
 * TransitionTo does nothing.
 */
#include "platform/media/AudioMixerSnapshot.h"

#include "platform/media/AudioMixer.h"

namespace media {

AudioMixerSnapshot::AudioMixerSnapshot(std::shared_ptr<AudioMixer> mixer, std::string name)
    : m_mixer(std::move(mixer)), m_name(std::move(name)) {}

void AudioMixerSnapshot::TransitionTo(float seconds) const {
    if (m_mixer) m_mixer->TransitionToSnapshot(m_name, seconds);
}

}  // namespace media
