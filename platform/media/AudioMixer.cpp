/*
 * Keeps named output groups and dB parameters in bounded tables, and times the blend towards a
 * named mix. A blend stores only its target name, start time and length; progress is worked out
 * from the game clock whenever it is asked for, so nothing has to tick the mixer.
 */
#include "platform/media/AudioMixer.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace media {

std::shared_ptr<AudioMixer> AudioMixer::WithCharacterGroups() {
    auto mixer = std::make_shared<AudioMixer>();
    for (const char* name : {"FPGeneral", "FPImpact", "FPWalking", "TPGeneral", "TPImpact", "TPWalking"})
        mixer->AddGroup(name);
    return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name) {
    // Looked up before the capacity check, so a full mixer still hands back groups it already has.
    if (auto found = FindGroup(name)) return found;
    if (m_groups.size() >= kMaxGroups) {
        engine::LogError("Audio mixer: no room for group \"" + name + "\"");
        return nullptr;
    }
    auto group = std::make_shared<AudioMixerGroup>(name);
    m_groups.emplace(name, group);
    return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
    const auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second;
}

bool AudioMixer::SetFloat(const std::string& name, float dB) {
    if (!std::isfinite(dB)) {
        engine::LogError("Audio mixer: parameter \"" + name + "\" given a value that is not a number");
        return false;
    }
    // An existing parameter is overwritten even when the table is full; only a new name needs
    // room.
    const auto it = m_parameters.find(name);
    if (it != m_parameters.end()) {
        it->second = dB;
        return true;
    }
    if (m_parameters.size() >= kMaxParameters) {
        engine::LogError("Audio mixer: no room for parameter \"" + name + "\"");
        return false;
    }
    m_parameters.emplace(name, dB);
    return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view name) const {
    const auto it = m_parameters.find(name);
    if (it == m_parameters.end()) return std::nullopt;
    return it->second;
}

void AudioMixer::TransitionToSnapshot(const std::string& snapshot, float seconds) {
    m_targetSnapshot = snapshot;
    // A negative, NaN or infinite length becomes 0, which TransitionProgress reads as finished.
    m_transitionSeconds = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    m_transitionStart = engine::Time::time();
}

float AudioMixer::TransitionProgress() const {
    // Returning here also avoids dividing by zero. Otherwise, a 4 second blend begun at 10 reads
    // 0.25 at 11.
    if (m_transitionSeconds <= 0.0f) return 1.0f;
    const float progress = (engine::Time::time() - m_transitionStart) / m_transitionSeconds;
    return progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
}

}  // namespace media
