/*
 * Runs the hand-over check as one coroutine, which RestartEvaluation stops before starting it
 * anew, so two never run side by side. Start sets the time-out and launches the loop. A master
 * change sets the time-out again for the new role and restarts the loop on the client that became
 * master. Game end stops the loop and sets a flag that blocks later restarts.
 */
#include "network/RealtimeMasterSwitcher.h"

#include "core/EventManager.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventMasterChange.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettingsForJson.h"
#include "platform/realtime/IRoomClient.h"

namespace TXNetworking {

namespace {

// The room client while it is in a room; none otherwise (nothing to hand over).
realtime::IRoomClient* RoomClient() {
    realtime::IRoomClient* client = realtime::IRoomClient::Current();
    return client && client->InRoom() ? client : nullptr;
}

// The server's measurement of the member, 0 when it has none (not measured yet, or not a member).
int32_t MeasuredRoundTrip(const realtime::IRoomClient& client, int32_t memberId) {
    const realtime::RoomMember* member = client.FindMember(memberId);
    return member ? member->RoundTrip : 0;
}

}  // namespace

void RealtimeMasterSwitcher::Start() {
    SetBackgroundTimeOut();
    RestartEvaluation();
}

void RealtimeMasterSwitcher::OnEnable() {
    // The flag keeps registration and removal paired, so a repeated enable does not register the
    // handlers twice.
    if (m_registered) return;
    EventManager::RegisterHandler<EventMasterChange, &RealtimeMasterSwitcher::OnMasterChanged>(this);
    EventManager::RegisterHandler<EventGameStateChange, &RealtimeMasterSwitcher::OnGameStateChange>(this);
    m_registered = true;
}

void RealtimeMasterSwitcher::OnDisable() {
    if (!m_registered) return;
    EventManager::UnregisterHandler<EventMasterChange>(this, &RealtimeMasterSwitcher::OnMasterChanged);
    EventManager::UnregisterHandler<EventGameStateChange>(this, &RealtimeMasterSwitcher::OnGameStateChange);
    m_registered = false;
}

void RealtimeMasterSwitcher::SetBackgroundTimeOut() {
    realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (!client) return;
    const NetworkLobbySettingsForJson& lobby = GameNetworkManager::MemberListRecord();
    client->SetBackgroundTimeout(GameNetworkManager::Instance().IsMaster() ? lobby.InGameMasterBackgroundTimeOut()
                                                                           : lobby.InGameBackgroundTimeOut());
}

// Stops the old run before looking at m_gameEnded, so a call after the game has ended leaves
// nothing running.
void RealtimeMasterSwitcher::RestartEvaluation() {
    if (_evaluateMaster.Running()) StopRoutine(_evaluateMaster);
    if (m_gameEnded) return;
    _evaluateMaster = StartRoutine(EvaluateMaster());
}

// With an own round trip of 80 and a threshold of 20, a member at 60 qualifies and one at 61 does
// not. An own value of 0, not yet measured, lets nobody qualify while the threshold is positive.
int32_t RealtimeMasterSwitcher::FindCandidate() const {
    const realtime::IRoomClient* client = RoomClient();
    if (!client) return 0;
    const auto own = static_cast<float>(MeasuredRoundTrip(*client, client->LocalMemberId()));
    int32_t candidate = 0;
    // The last qualifying record in list order wins, not the fastest one.
    for (const std::shared_ptr<PlayerStats>& record : PlayerStatManager::Instance()->Records()) {
        if (!record->Enabled) continue;
        const int32_t roundTrip = MeasuredRoundTrip(*client, record->PlayerId());
        // An unmeasured member would otherwise pass for the fastest one.
        if (roundTrip == 0) continue;
        if (own >= static_cast<float>(roundTrip) + _pingThreshold) candidate = record->PlayerId();
    }
    return candidate;
}

engine::Routine RealtimeMasterSwitcher::EvaluateMaster() {
    co_await engine::WaitForEndOfFrame();
    while (true) {
        if (GameNetworkManager::Instance().IsMaster()) {
            // FindCandidate gives a nonzero ID only while in a room, and nothing suspends between
            // the two calls, so RoomClient() is not null here.
            if (const int32_t candidate = FindCandidate(); candidate != 0) RoomClient()->SetMasterClient(candidate);
        }
        // Clients that are not master keep ticking too and simply skip the check.
        co_await engine::WaitForSeconds(_tickTime);
    }
}

void RealtimeMasterSwitcher::OnMasterChanged(EventMasterChange& /*message*/) {
    SetBackgroundTimeOut();
    // The restart makes a new master check after the current frame instead of waiting out the rest
    // of an old tick.
    if (GameNetworkManager::Instance().IsMaster()) RestartEvaluation();
}

void RealtimeMasterSwitcher::OnGameStateChange(EventGameStateChange& message) {
    if (message.GameStateNew() != GameStates::GameEnd) return;
    m_gameEnded = true;
    if (_evaluateMaster.Running()) StopRoutine(_evaluateMaster);
}

}  // namespace TXNetworking
