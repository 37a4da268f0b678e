#pragma once
// One client's end of the in-process transport: the frames the server sent it, each held until the
// link's own latency has passed. Thread-safe: the server pushes on any client's thread, the owning
// client takes on its own.
#include "platform/realtime/Value.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace realtime {

class RoomLink {
public:
    explicit RoomLink(int32_t id) : m_id(id) {}
    RoomLink(const RoomLink&) = delete;
    RoomLink& operator=(const RoomLink&) = delete;

    int32_t Id() const { return m_id; }

    // Server side. False when the link would hold more than maxFrames frames or maxBytes bytes
    // with it (the frame is not queued), or is closed.
    bool Push(Bytes frame, int64_t deliverAtFrame, double deliverAtSeconds, size_t maxFrames, size_t maxBytes);
    // Client side: moves the frames that are due, in order, into out (cleared first). A frame that is
    // not due holds back every later one, so a link never reorders.
    void TakeDue(std::vector<Bytes>& out, int64_t frame, double now);
    size_t Queued() const;
    size_t QueuedBytes() const;

    // The owning client's frame count, advanced by the server's Tick.
    std::atomic<int64_t> Frame{0};
    std::atomic<bool> Closed{false};

private:
    struct Pending {
        Bytes frame;
        int64_t atFrame;
        double atSeconds;
    };
    const int32_t m_id;
    mutable std::mutex m_mutex;
    std::deque<Pending> m_queue;  // guarded
    size_t m_queuedBytes = 0;     // guarded
};

}  // namespace realtime
