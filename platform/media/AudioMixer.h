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

private:
    std::map<std::string, std::shared_ptr<AudioMixerGroup>, std::less<>> m_groups;
    std::map<std::string, float, std::less<>> m_parameters;
};

}  // namespace media
