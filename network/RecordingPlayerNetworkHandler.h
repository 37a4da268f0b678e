#pragma once
// The in-process handler of offline play and tests: every call is recorded (the latest
// kRecordLimit only), and a call whose target includes this client is delivered to the receiver
// at once; Others and Member reach nobody, as in an offline room.
#include <cstddef>
#include <deque>

#include "network/IPlayerNetworkHandler.h"

class RecordingPlayerNetworkHandler final : public IPlayerNetworkHandler {
public:
    static constexpr std::size_t kRecordLimit = 256;

    // isMaster decides whether MasterClient calls come back here.
    explicit RecordingPlayerNetworkHandler(bool isMaster = true) : m_isMaster(isMaster) {}

    void Send(PlayerNetworkCall call) override;
    void SetReceiver(Receiver receiver) override { m_receiver = std::move(receiver); }

    // Oldest first.
    const std::deque<PlayerNetworkCall>& Calls() const { return m_calls; }
    // The calls of that method, oldest first.
    std::deque<PlayerNetworkCall> CallsOf(const std::string& method) const;
    void ClearCalls() { m_calls.clear(); }

private:
    bool m_isMaster;
    Receiver m_receiver;
    std::deque<PlayerNetworkCall> m_calls;
};
