// The bomb carrier lives in the room state, which the session owns; see core/GameSettings.h.
#include "core/GameSettings.h"
#include "network/GameNetworkManager.h"
#include "network/RoomSyncValues.h"
#include "network/DroppedCallLog.h"

#include <string>
#include <variant>

namespace {

constexpr const char* kBombOwner = "BombOwner";

GameNetworkManager* SessionInRoom() {
    GameNetworkManager* session = GameNetworkManager::TryInstance();
    return session && session->InRoom() ? session : nullptr;
}

}  // namespace

int32_t GameSettings::C4_Owner() {
    GameNetworkManager* session = SessionInRoom();
    if (!session) return LocalC4_Owner();
    const realtime::Value value = session->GetSyncValue(kBombOwner);
    if (const int32_t* owner = std::get_if<int32_t>(&value)) return *owner;
    // Another member wrote something else under the key: no carrier rather than a wrong one.
    DroppedCallLog::Log("room state \"BombOwner\" is not a 32-bit player id; read as no carrier");
    return -1;
}

void GameSettings::SetC4_Owner(int32_t playerId) {
    LocalC4_Owner() = playerId;
    GameNetworkManager* session = SessionInRoom();
    // Only the master writes room state; it sees the same pick-up and writes the same carrier.
    if (!session || !session->IsMaster()) return;
    session->ClearSync();
    session->SetSyncValue(kBombOwner, playerId);
    session->StartSync();
}
