/*
 * Works out a decal's expiry from the game clock on demand.
 */
#include "platform/media/Decal.h"

#include "platform/engine/Time.h"

namespace media {

void Decal::Place(float lifetime) {
    m_placedAt = engine::Time::time();
    m_lifetime = lifetime;
}

bool Decal::IsLive() const {
    // The initial -1 marks a decal never placed.
    if (m_placedAt < 0.0f) return false;
    return m_lifetime <= 0.0f || engine::Time::time() < m_placedAt + m_lifetime;
}

}  // namespace media
