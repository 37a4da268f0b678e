#pragma once
// A mixer: output groups by name and exposed parameters in dB. The six character groups
// (first- and third-person general, impact and walking) are made by WithCharacterGroups.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/media/AudioMixerGroup.h"

namespace media {

class AudioMixer {
public:
    static constexpr size_t kMaxGroups = 64;
    static constexpr size_t kMaxParameters = 64;

    static std::shared_ptr<AudioMixer> WithCharacterGroups();

    // The group of that name, made on first use; none past kMaxGroups (logged).
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name);
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
    size_t GroupCount() const { return m_groups.size(); }

    // Exposed parameters: false when the value is not a finite number or the table is full (logged).
    bool SetFloat(const std::string& name, float dB);
    std::optional<float> GetFloat(std::string_view name) const;

    // The mix being blended to (empty before the first), over that many seconds of game time
    // from the moment it was asked for.
    void TransitionToSnapshot(const std::string& snapshot, float seconds);
    const std::string& TargetSnapshot() const { return m_targetSnapshot; }
    float TransitionSeconds() const { return m_transitionSeconds; }
    // 0 when the blend starts, 1 once the target mix is reached.
    float TransitionProgress() const;

private:
    std::string m_targetSnapshot;
    float m_transitionSeconds = 0.0f;
    float m_transitionStart = 0.0f;
    std::map<std::string, std::shared_ptr<AudioMixerGroup>, std::less<>> m_groups;
    std::map<std::string, float, std::less<>> m_parameters;
};

}  // namespace media
