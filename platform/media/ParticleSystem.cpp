/*
 * Counts plays and emissions; Emit works whether or not the system is playing.
 */
#include "platform/media/ParticleSystem.h"

namespace media {

void ParticleSystem::Play() {
    m_playing = true;
    ++m_plays;
}

void ParticleSystem::Stop() { m_playing = false; }

void ParticleSystem::Emit(int32_t count) {
    if (count < 1) return;
    m_emitted += count;
    m_emissions.Add(count);
}

}  // namespace media
