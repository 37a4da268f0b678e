#include "boot/MatchLedgerObserver.h"

#include "core/GameEnums.h"
#include "core/Ruvelle_Library.h"
#include "backend/WeaponWireRecord.h"
#include "network/GameNetworkManagerHandlerRealtime.h"
#include "network/PlayerNetworkHandlerRealtime.h"

#include <optional>
#include <variant>

namespace {

// The avatar's owner named by a view id; 0 for a scene view.
int32_t OwnerOf(int32_t viewId) {
    return viewId >= PlayerNetworkHandlerRealtime::kViewsPerMember ? viewId / PlayerNetworkHandlerRealtime::kViewsPerMember : 0;
}

// A weapon record as the avatars send it (the room's custom type of weapon records) or as plain
// bytes, which the receivers take too; none for another value.
const realtime::Bytes* WeaponRecordOf(const realtime::Value& value) {
    if (const auto* custom = std::get_if<realtime::CustomValue>(&value)) {
        return custom->code == WeaponWireRecord::kCustomTypeCode ? &custom->data : nullptr;
    }
    return std::get_if<realtime::Bytes>(&value);
}

// A damage or kill call's arguments: player id, weapon record or nothing, body part.
bool IsWeaponHit(const std::vector<realtime::Value>& values) {
    return values.size() == 3 && std::holds_alternative<int32_t>(values[0]) &&
           (WeaponRecordOf(values[1]) || std::holds_alternative<std::monostate>(values[1])) &&
           std::holds_alternative<uint8_t>(values[2]);
}

constexpr uint8_t kHeadBodyPart = 3;

// The weapon and body part of a death report.
realtime::LedgerKill KillOf(const std::vector<realtime::Value>& values) {
    realtime::LedgerKill kill;
    if (const realtime::Bytes* record = WeaponRecordOf(values[1])) {
        if (const auto weapon = WeaponWireRecord::Decode(*record)) kill.WeaponId = weapon->WeaponId;
    }
    kill.Headshot = std::get<uint8_t>(values[2]) == kHeadBodyPart;
    return kill;
}

// The mode's number as the lobby writes it (a byte); -1 when it is none.
int32_t ModeNumberOf(const realtime::Value& value) {
    if (const auto* byte = std::get_if<uint8_t>(&value)) return *byte;
    if (const auto* number = std::get_if<int32_t>(&value)) return *number;
    return -1;
}

// The room's mode: only the modes a mission can name, else none.
std::string ModeOf(int32_t mode) {
    switch (static_cast<GameModeTypes>(mode)) {
        case GameModeTypes::TDM:
        case GameModeTypes::FFA:
        case GameModeTypes::DEFUSE: return ToString(static_cast<GameModeTypes>(mode));
        default: return {};
    }
}

// How the mode's class decides the winner; team deathmatch's class also runs the modes that have
// none of their own. A draw wins nobody, in rounds as in kills.
realtime::WinRule WinRuleOf(int32_t mode) {
    switch (static_cast<GameModeTypes>(mode)) {
        case GameModeTypes::TDM:
        case GameModeTypes::NULL_:
        case GameModeTypes::Tournament:
        case GameModeTypes::LAN: return realtime::WinRule::MostTeamKills;
        case GameModeTypes::FFA: return realtime::WinRule::TopKiller;
        case GameModeTypes::DEFUSE: return realtime::WinRule::MostRoundWins;
        default: return realtime::WinRule::None;
    }
}

// A team as a member or the master publishes it; none for another value.
std::optional<int32_t> TeamOf(const realtime::Value& value) {
    int32_t team = -1;
    if (const auto* byte = std::get_if<uint8_t>(&value)) team = *byte;
    else if (const auto* number = std::get_if<int32_t>(&value)) team = *number;
    switch (static_cast<PlayerTeam>(team)) {
        case PlayerTeam::None:
        case PlayerTeam::BlueTeam:
        case PlayerTeam::RedTeam:
        case PlayerTeam::Spectator: return team;
        default: return std::nullopt;
    }
}

}  // namespace

realtime::RoomServerOptions MatchLedgerObserver::Install(realtime::RoomServerOptions options) {
    options.Observer = std::make_shared<MatchLedgerObserver>();
    return options;
}

void MatchLedgerObserver::OnCall(realtime::MatchLedger& ledger, const realtime::RelayedCall& call) {
    if (call.Name == "RPC_SetPlayerPosition") {
        // The master's placement of a player (player id, spawn point) lets his next respawn count.
        if (call.SenderWasMaster && call.ViewId == GameNetworkManagerHandlerRealtime::kViewId && call.Values.size() == 2 &&
            std::holds_alternative<int32_t>(call.Values[0]) && std::holds_alternative<uint8_t>(call.Values[1])) {
            ledger.AllowRespawn(call.Room, std::get<int32_t>(call.Values[0]));
        }
        return;
    }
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
    const bool record = WeaponRecordOf(call.Values[1]) != nullptr;
    if (record ? (call.Sender != named && !call.SenderWasMaster) : (call.Sender != named || named != owner)) return;
    ledger.Damage(call.Room, named, owner);
}

void MatchLedgerObserver::OnRoomValues(realtime::MatchLedger& ledger, int64_t room, const realtime::PropertyBatch& batch) {
    using Room = Ruvelle::Ruvelle_Library::RoomProperties;
    using Keys = Ruvelle::Ruvelle_Library::Sync::GameStateKeys;
    std::optional<int32_t> state;
    std::optional<int32_t> roundWinner;
    for (const auto& [key, value] : batch) {
        if (key == Room::GameMode) {
            const int32_t mode = ModeNumberOf(value);
            ledger.SetMode(room, ModeOf(mode));
            ledger.SetWinRule(room, WinRuleOf(mode));
        } else if (key == Room::IsPrivateRoom) {
            const int32_t* flag = std::get_if<int32_t>(&value);
            ledger.SetPrivate(room, flag && *flag == 1);
        } else if (key == Keys::State) {
            if (const int32_t* number = std::get_if<int32_t>(&value)) state = *number;
        } else if (key == Keys::WhoWin) {
            // Written as an int32 with the round's end, in the same batch.
            if (std::holds_alternative<int32_t>(value)) roundWinner = TeamOf(value);
        }
    }
    if (!state) return;
    switch (static_cast<GameStates>(*state)) {
        case GameStates::RoundStart:
        case GameStates::Freeze:
        case GameStates::Playing:
        case GameStates::BombPlanted:
        case GameStates::BombDefused:
            ledger.StartMatch(room);
            ledger.SetDamageCounts(room, true);
            break;
        case GameStates::RoundEnd:
            if (roundWinner) ledger.WinRound(room, *roundWinner);
            ledger.SetDamageCounts(room, false);
            break;
        case GameStates::GameEnd: ledger.EndMatch(room); break;
        default: break;
    }
}

void MatchLedgerObserver::OnMemberProperties(realtime::MatchLedger& ledger, int64_t room, int32_t member,
                                             const realtime::PropertyBatch& batch) {
    for (const auto& [key, value] : batch) {
        if (key != Ruvelle::Ruvelle_Library::PlayerProperties::PlayerTeam) continue;
        // Written as a byte; a value that is no team leaves him on none.
        if (std::holds_alternative<uint8_t>(value)) ledger.SetTeam(room, member, TeamOf(value).value_or(0));
        else ledger.SetTeam(room, member, 0);
    }
}
