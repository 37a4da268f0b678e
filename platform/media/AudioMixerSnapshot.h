#pragma once
// A named mix of a mixer. Moving to one blends from the mix in use over the given seconds of
// game time; the mixer keeps which mix it is heading for and how far the blend has come.
#include <memory>
#include <string>

namespace media {

class AudioMixer;

class AudioMixerSnapshot {
public:
    AudioMixerSnapshot(std::shared_ptr<AudioMixer> mixer, std::string name);

    const std::string& Name() const { return m_name; }
    const std::shared_ptr<AudioMixer>& Mixer() const { return m_mixer; }
    // Starts the blend; 0 or less (or a value that is not finite) switches at once.
    void TransitionTo(float seconds) const;

private:
    std::shared_ptr<AudioMixer> m_mixer;
    std::string m_name;
};

}  // namespace media
