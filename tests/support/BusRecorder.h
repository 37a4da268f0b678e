#pragma once
// Records what the messages of one type carried while the recorder lives:
//   BusRecorder<EventAimChange, bool> aims([](const EventAimChange& m) { return m.AimOn(); });
#include <functional>
#include <vector>

#include "core/EventManager.h"

namespace torvex::test {

template <class T, class Payload>
class BusRecorder {
public:
    explicit BusRecorder(std::function<Payload(const T&)> read) : m_read(std::move(read)) {
        EventManager::RegisterHandler<T>(this, &BusRecorder::On);
    }
    ~BusRecorder() { EventManager::UnregisterHandler<T>(this, &BusRecorder::On); }
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;

    const std::vector<Payload>& Seen() const { return m_seen; }
    void Clear() { m_seen.clear(); }

private:
    void On(T& message) { m_seen.push_back(m_read(message)); }

    std::function<Payload(const T&)> m_read;
    std::vector<Payload> m_seen;
};

}  // namespace torvex::test
