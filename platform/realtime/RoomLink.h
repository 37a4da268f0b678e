#pragma once
// One client's end of the in-process transport: the frames the server sent it, each held until the
// link's own latency has passed. Thread-safe: the server pushes on any client's thread, the owning
// client takes on its own.
//
// A steady link allocates nothing: the queue is a ring that keeps its room, and each frame is
// copied into a buffer that the link and its client hand back and forth (see TakeDue).
#include "platform/realtime/Value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace realtime {

class RoomLink {
public:
    // A buffer that grew past this is let go when it comes back, so a rare large frame does not
    // keep its memory in every slot it passes through.
    static constexpr size_t kKeptBufferBytes = 4 * 1024;

    explicit RoomLink(int32_t id) : m_id(id) {}
    RoomLink(const RoomLink&) = delete;
    RoomLink& operator=(const RoomLink&) = delete;

    int32_t Id() const { return m_id; }

    // Server side. False when the link would hold more than maxFrames frames or maxBytes bytes
    // with it (the frame is not queued), or is closed.
    bool Push(const Bytes& frame, int64_t deliverAtFrame, double deliverAtSeconds, size_t maxFrames, size_t maxBytes);
    // Client side: the frames that are due, in order, become out[0..n) and n is returned. A frame
    // that is not due holds back every later one, so a link never reorders. What out held before
    // goes back to the link as buffers for later frames; entries from n on are such spare buffers.
    size_t TakeDue(std::vector<Bytes>& out, int64_t frame, double now);
    size_t Queued() const;
    size_t QueuedBytes() const;

    // The owning client's frame count, advanced by the server's Tick.
    std::atomic<int64_t> Frame{0};
    std::atomic<bool> Closed{false};

private:
    struct Pending {
        Bytes frame;
        int64_t atFrame = 0;
        double atSeconds = 0.0;
    };
    Pending& Slot(size_t index) { return m_ring[(m_head + index) % m_ring.size()]; }
    void Grow();

    const int32_t m_id;
    mutable std::mutex m_mutex;
    // Queued frames: m_count of them from m_head on, wrapping; the other slots keep their buffers.
    std::vector<Pending> m_ring;  // guarded
    size_t m_head = 0;            // guarded
    size_t m_count = 0;           // guarded
    size_t m_queuedBytes = 0;     // guarded
};

}  // namespace realtime
