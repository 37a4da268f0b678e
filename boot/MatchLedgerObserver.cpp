#include "boot/MatchLedgerObserver.h"

#include "core/GameEnums.h"
#include "core/Ruvelle_Library.h"
#include "backend/WeaponWireRecord.h"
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

constexpr uint8_t kHeadBodyPart = 3;

// The weapon and body part of a death report.
realtime::LedgerKill KillOf(const std::vector<realtime::Value>& values) {
    realtime::LedgerKill kill;
    if (const auto* record = std::get_if<realtime::Bytes>(&values[1])) {
        if (const auto weapon = WeaponWireRecord::Decode(*record)) kill.WeaponId = weapon->WeaponId;
    }
    kill.Headshot = std::get<uint8_t>(values[2]) == kHeadBodyPart;
    return kill;
}

// The room's mode as the lobby writes it (a byte); only the modes a mission can name, else none.
std::string ModeOf(const realtime::Value& value) {
    int32_t mode = -1;
    if (const auto* byte = std::get_if<uint8_t>(&value)) mode = *byte;
    else if (const auto* number = std::get_if<int32_t>(&value)) mode = *number;
    switch (static_cast<GameModeTypes>(mode)) {
        case GameModeTypes::TDM:
        case GameModeTypes::FFA:
        case GameModeTypes::DEFUSE: return ToString(static_cast<GameModeTypes>(mode));
        default: return {};
    }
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
        if (owner == call.Sender) ledger.Kill(call.Room, owner, named, KillOf(call.Values));
        return;
    }
    // The receivers' rule: a hit comes from its shooter, or a bomb from the master; a hit without
    // a weapon record is only a player's own fall.
    const bool record = std::holds_alternative<realtime::Bytes>(call.Values[1]);
    if (record ? (call.Sender != named && !call.SenderWasMaster) : (call.Sender != named || named != owner)) return;
    ledger.Damage(call.Room, named, owner);
}

void MatchLedgerObserver::OnRoomValues(realtime::MatchLedger& ledger, int64_t room, const realtime::PropertyBatch& batch) {
    using Room = Ruvelle::Ruvelle_Library::RoomProperties;
    for (const auto& [key, value] : batch) {
        if (key == Room::GameMode) {
            ledger.SetMode(room, ModeOf(value));
            continue;
        }
        if (key == Room::IsPrivateRoom) {
            const int32_t* flag = std::get_if<int32_t>(&value);
            ledger.SetPrivate(room, flag && *flag == 1);
            continue;
        }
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
