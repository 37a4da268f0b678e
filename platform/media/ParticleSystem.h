#pragma once
// A particle effect that plays or emits single particles. Headless: nothing is simulated; plays,
// stops and emissions are counted and recorded for tests to read.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/media/MediaRecord.h"

namespace media {

class ParticleSystem : public engine::Component {
public:
    void Play();
    void Stop();
    // Emits count particles at once (count below 1 emits nothing).
    void Emit(int32_t count);
    bool IsPlaying() const { return m_playing; }
    int64_t PlayCount() const { return m_plays; }
    int64_t EmittedCount() const { return m_emitted; }
    // Each emission's count, newest last.
    const MediaRecord<int32_t, 32>& Emissions() const { return m_emissions; }

private:
    bool m_playing = false;
    int64_t m_plays = 0;
    int64_t m_emitted = 0;
    MediaRecord<int32_t, 32> m_emissions;
};

}  // namespace media
