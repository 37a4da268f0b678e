#pragma once
// One output group of a mixer; audio sources route to it. Shared by the sources that use it.
#include <string>
#include <utility>

namespace media {

class AudioMixerGroup {
public:
    explicit AudioMixerGroup(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

}  // namespace media
