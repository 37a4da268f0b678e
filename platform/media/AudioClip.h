#pragma once
// A sound asset: a name and a length in seconds. Shared, never copied per source.
#include <string>
#include <utility>

namespace media {

class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::string name, float length = 1.0f) : m_name(std::move(name)), m_length(length) {}

    const std::string& Name() const { return m_name; }
    float Length() const { return m_length; }

private:
    std::string m_name;
    float m_length = 1.0f;
};

}  // namespace media
