/*
 * Records each call before delivering it, so a receiver that reads the record finds the call it is
 * handling, with any calls it sends itself after it.
 */
#include "network/RecordingPlayerNetworkHandler.h"

#include <utility>

void RecordingPlayerNetworkHandler::Send(PlayerNetworkCall call) {
    const bool reachesMe = call.Target == RpcTarget::All || call.Target == RpcTarget::AllViaServer ||
                           (call.Target == RpcTarget::MasterClient && m_isMaster);
    // With 256 calls held, the oldest leaves before the new one enters.
    if (m_calls.size() >= kRecordLimit) m_calls.pop_front();
    m_calls.push_back(call);
    if (reachesMe && m_receiver) {
        // A copy: the receiver may send again and push the record out.
        const Receiver receiver = m_receiver;
        receiver(call);
    }
}

std::deque<PlayerNetworkCall> RecordingPlayerNetworkHandler::CallsOf(const std::string& method) const {
    std::deque<PlayerNetworkCall> out;
    for (const PlayerNetworkCall& call : m_calls) {
        if (call.Method == method) out.push_back(call);
    }
    return out;
}
