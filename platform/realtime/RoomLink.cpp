/*
 * Moves frames from the server to one client through a ring of reusable buffers, with both sides
 * working under m_mutex.
 */
#include "platform/realtime/RoomLink.h"

#include <utility>

namespace realtime {

void RoomLink::Grow() {
    // In queue order from slot 0, the free slots (and their buffers) after them.
    std::vector<Pending> grown(m_ring.empty() ? 16 : m_ring.size() * 2);
    // Slot still reads the old ring and head here, so both are replaced only afterwards. With head
    // 3, slot 3 moves to index 0.
    for (size_t i = 0; i < m_ring.size(); ++i) grown[i] = std::move(Slot(i));
    m_ring = std::move(grown);
    m_head = 0;
}

bool RoomLink::Push(const Bytes& frame, int64_t deliverAtFrame, double deliverAtSeconds, size_t maxFrames,
                    size_t maxBytes) {
    std::lock_guard lock(m_mutex);
    if (Closed.load() || m_count >= maxFrames || m_queuedBytes + frame.size() > maxBytes) return false;
    // Also covers the first push: the ring is empty then, and Slot would take a remainder by zero.
    if (m_count == m_ring.size()) Grow();
    Pending& slot = Slot(m_count);
    slot.frame.assign(frame.begin(), frame.end());  // into the slot's own buffer
    slot.atFrame = deliverAtFrame;
    slot.atSeconds = deliverAtSeconds;
    ++m_count;
    m_queuedBytes += frame.size();
    return true;
}

size_t RoomLink::TakeDue(std::vector<Bytes>& out, int64_t frame, double now) {
    std::lock_guard lock(m_mutex);
    size_t taken = 0;
    // Both the frame count and the time must have been reached; the first frame that fails either
    // ends the loop.
    while (m_count > 0 && m_ring[m_head].atFrame <= frame && m_ring[m_head].atSeconds <= now) {
        Pending& slot = m_ring[m_head];
        // Must precede the swap, after which slot.frame is the client's old buffer with another
        // size.
        m_queuedBytes -= slot.frame.size();
        if (taken < out.size()) {
            // The client's old buffer takes the slot's place.
            std::swap(out[taken], slot.frame);
            slot.frame.clear();
            if (slot.frame.capacity() > kKeptBufferBytes) Bytes().swap(slot.frame);
        } else {
            out.push_back(std::move(slot.frame));
            slot.frame = Bytes();
        }
        ++taken;
        m_head = (m_head + 1) % m_ring.size();
        --m_count;
    }
    return taken;
}

size_t RoomLink::Queued() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

size_t RoomLink::QueuedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_queuedBytes;
}

}  // namespace realtime
