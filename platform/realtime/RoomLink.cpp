#include "platform/realtime/RoomLink.h"

#include <utility>

namespace realtime {

bool RoomLink::Push(Bytes frame, int64_t deliverAtFrame, double deliverAtSeconds, size_t maxFrames, size_t maxBytes) {
    std::lock_guard lock(m_mutex);
    if (Closed.load() || m_queue.size() >= maxFrames || m_queuedBytes + frame.size() > maxBytes) return false;
    m_queuedBytes += frame.size();
    m_queue.push_back({std::move(frame), deliverAtFrame, deliverAtSeconds});
    return true;
}

void RoomLink::TakeDue(std::vector<Bytes>& out, int64_t frame, double now) {
    out.clear();
    std::lock_guard lock(m_mutex);
    while (!m_queue.empty() && m_queue.front().atFrame <= frame && m_queue.front().atSeconds <= now) {
        m_queuedBytes -= m_queue.front().frame.size();
        out.push_back(std::move(m_queue.front().frame));
        m_queue.pop_front();
    }
}

size_t RoomLink::Queued() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

size_t RoomLink::QueuedBytes() const {
    std::lock_guard lock(m_mutex);
    return m_queuedBytes;
}

}  // namespace realtime
