#include "boot/MatchLedgerObserver.h"

#include "core/GameEnums.h"
#include "core/Ruvelle_Library.h"
#include "network/PlayerNetworkHandlerRealtime.h"

#include <variant>

namespace {

// The avatar's owner named by a view id; 0 for a scene view.
int32_t OwnerOf(int32_t viewId) {
    return viewId >= PlayerNetworkHandlerRealtime::kViewsPerMember ? viewId / PlayerNetworkHandlerRealtime::kViewsPerMember : 0;
}

// A damage or kill call's arguments: player id, weapon record or nothing, body part.
bool IsWeaponHit(const std::vector<realtime::Value>& values) {
    return values.size() == 3 && std::holds_alternative<int32_t>(values[0]) &&
           (std::holds_alternative<realtime::Bytes>(values[1]) || std::holds_alternative<std::monostate>(values[1])) &&
           std::holds_alternative<uint8_t>(values[2]);
}

}  // namespace

realtime::RoomServerOptions MatchLedgerObserver::Install(realtime::RoomServerOptions options) {
    options.Observer = std::make_shared<MatchLedgerObserver>();
    return options;
}

void MatchLedgerObserver::OnCall(realtime::MatchLedger& ledger, const realtime::RelayedCall& call) {
    const int32_t owner = OwnerOf(call.ViewId);
    if (owner == 0) return;
    if (call.Name == "RPC_PlayerRespawn") {
        if (owner == call.Sender) ledger.Respawn(call.Room, owner);
        return;
    }
    const bool damage = call.Name == "RPC_DamagePlayer";
    if ((!damage && call.Name != "RPC_KillPlayer") || !IsWeaponHit(call.Values)) return;
    const int32_t named = std::get<int32_t>(call.Values[0]);
    if (!damage) {
        // Only the victim's own client reports his death.
        if (owner == call.Sender) ledger.Kill(call.Room, owner, named);
        return;
    }
    // The receivers' rule: a hit comes from its shooter, or a bomb from the master; a hit without
    // a weapon record is only a player's own fall.
    const bool record = std::holds_alternative<realtime::Bytes>(call.Values[1]);
    if (record ? (call.Sender != named && !call.SenderWasMaster) : (call.Sender != named || named != owner)) return;
    ledger.Damage(call.Room, named, owner);
}

void MatchLedgerObserver::OnRoomValues(realtime::MatchLedger& ledger, int64_t room, const realtime::PropertyBatch& batch) {
    for (const auto& [key, value] : batch) {
        if (key != Ruvelle::Ruvelle_Library::Sync::GameStateKeys::State) continue;
        const int32_t* state = std::get_if<int32_t>(&value);
        if (!state) continue;
        switch (static_cast<GameStates>(*state)) {
            case GameStates::RoundStart:
            case GameStates::Freeze:
            case GameStates::Playing:
            case GameStates::BombPlanted:
            case GameStates::BombDefused:
                ledger.StartMatch(room);
                ledger.SetDamageCounts(room, true);
                break;
            case GameStates::RoundEnd: ledger.SetDamageCounts(room, false); break;
            case GameStates::GameEnd: ledger.EndMatch(room); break;
            default: break;
        }
    }
}
