/*
 * Rates players after a match and splits a room into two teams of similar strength. A rating
 * starts from the player's backend record, is scored against the kill counts and Elo in the room's
 * properties, and moves by a step factor from the title data. The team split is separate:
 * CalculateTeamPlayers fills TeamByEloHelperList, which GetMyTeamByElo then searches, so it has to
 * run first. Unusable room properties are reported through LogRoomError and do not stop the
 * caller: a rating stays where it is, and a member's Elo counts as 0.
 */
#include "match/EloSettings.h"

#include "backend/PlayerBackendData.h"
#include "core/Ruvelle_Library.h"
#include "match/PlayerStatManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/Log.h"
#include "platform/realtime/IRoomClient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

using RoomKeys = Ruvelle::Ruvelle_Library::RoomProperties;

// The value of a key that must hold T: nothing when it is missing or of another type, with the
// reason in why.
template <class T>
std::optional<T> ReadTyped(const realtime::Properties& props, const char* key, std::string& why) {
    const auto it = props.find(key);
    if (it == props.end()) {
        why = std::string("\"") + key + "\" is missing";
        return std::nullopt;
    }
    // The stored type must match exactly, with no conversion: an int32 under a key read as int16
    // is refused. On success why keeps its old text, so read it only after an empty result.
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    why = std::string("\"") + key + "\" is " + realtime::TypeName(it->second) + ", not " + realtime::TypeNameOf<T>();
    return std::nullopt;
}

}  // namespace

std::string EloSettings::TeamByEloHelper::ToString() const {
    return "ID : " + std::to_string(Id) + ". Elo : " + std::to_string(Elo) + ". Team : " + ::ToString(TargetTeam);
}

bool EloSettings::ApplyTitleData(std::string_view text) {
    std::optional<EloSettingsForJson> record = JsonHelper::Deserialize<EloSettingsForJson>(text);
    if (!record) {
        engine::LogError("Json converted data is null. Ignoring");
        return false;
    }
    // Every rating change looks a step factor up in the table.
    if (record->RoundAndEloMultipliers().empty()) {
        engine::LogError("Json converted data is null. Ignoring (the Elo record has no step-factor rows)");
        return false;
    }
    // Data is replaced only after the record has parsed and has rows, so a rejected text leaves
    // the current settings in force.
    Data = std::move(*record);
    return true;
}

void EloSettings::LogRoomError(int32_t sender, const std::string& reason) const {
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    const std::string room = client ? client->RoomName() : std::string();
    // The filter may hold a report back; only a line it returns is logged.
    if (std::optional<std::string> line = m_errors.Filter(sender, "room \"" + room + "\": " + reason)) {
        engine::LogError(*line);
    }
}

int32_t EloSettings::CalculatePlayerNewElo(int32_t playerId, bool isDiconnectedPlayer) const {
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    if (!record || !record->BackendData()) {
        engine::LogError("Player " + std::to_string(playerId) + " has no backend record; his Elo is the starter Elo");
        // Without a record there is no rating to start from. The exits below that skip the rating
        // return the player's own Elo unchanged instead.
        return Data.StarterElo();
    }
    const PlayerService::Data::PlayerBackendData& backend = *record->BackendData();
    const int32_t elo = backend.Elo();

    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (!client || !client->InRoom()) {
        engine::LogWarning("Player " + std::to_string(playerId) + "'s Elo is not rated outside a room; it stays " +
                           std::to_string(elo));
        return elo;
    }
    const realtime::Properties& room = client->RoomProperties();
    const int32_t master = client->MasterId();
    std::string why;
    // A team without kills has published nothing yet.
    int16_t teamKills[2] = {0, 0};
    const char* keys[2] = {RoomKeys::BlueTeamKillScore, RoomKeys::RedTeamKillScore};
    for (int k = 0; k < 2; ++k) {
        if (!room.count(keys[k])) continue;
        const std::optional<int16_t> value = ReadTyped<int16_t>(room, keys[k], why);
        if (!value) {
            LogRoomError(master, why + "; Elo ratings are not moved");
            return elo;
        }
        teamKills[k] = *value;
    }
    const std::optional<int32_t> roomElo = ReadTyped<int32_t>(room, RoomKeys::Elo, why);
    if (!roomElo) {
        LogRoomError(master, why + "; Elo ratings are not moved");
        return elo;
    }

    // A leaver loses whatever his counts.
    double score = 0.0;
    if (!isDiconnectedPlayer) {
        // Counts below 1 are raised to 1, which keeps the divisions defined: 0 kills and 0 deaths
        // give an own ratio of 1.
        const double blue = std::max<int16_t>(teamKills[0], 1);
        const double red = std::max<int16_t>(teamKills[1], 1);
        const double ratio = record->PlayerTeamValue() == PlayerTeam::BlueTeam ? blue / red : red / blue;
        const double own = static_cast<double>(std::max<int16_t>(record->KillCount, 1)) /
                           static_cast<double>(std::max<int16_t>(record->DeathCount, 1));
        const double draft = Data.DraftPercentageForKDA();
        // The player is measured against his team's kill ratio, with a draw band around it. With
        // team kills 50 to 40 the ratio is 1.25; a draft of 10 makes anything above 1.375 a win,
        // above 1.125 a draw, and the rest a loss.
        if (own > ratio * (100.0 + draft) / 100.0) {
            score = 1.0;
        } else if (own > ratio * (100.0 - draft) / 100.0) {
            score = 0.5;
        }
    }

    // The standard Elo expectation, with the room's Elo as the opponent. Equal ratings give 0.5,
    // so at a factor of 20 a win adds 10 and a loss takes 10; a room 400 points stronger gives
    // about 0.09.
    const double expected =
        1.0 / (1.0 + std::pow(10.0, (static_cast<double>(*roomElo) - static_cast<double>(elo)) / 400.0));
    const double factor = GetEloMultiplierWithRound(backend.TotalRoundCount(), backend.Had2400Elo());
    double next = static_cast<double>(elo) + (score - expected) * factor;
    // max before min: a record whose limits cross gives its maximum, never undefined behaviour.
    next = std::min(std::max(next, static_cast<double>(Data.MinELO())), static_cast<double>(Data.MaxELO()));
    // Fractions round up, in the player's favour: 1518.2 becomes 1519 and 1489.2 becomes 1490.
    return static_cast<int32_t>(std::ceil(next));
}

float EloSettings::GetEloMultiplierWithRound(int32_t round, bool had2400Elo) const {
    const std::vector<RoundAndEloMultiplier>& rows = Data.RoundAndEloMultipliers();
    if (rows.empty()) {
        engine::LogError("The Elo step-factor table is empty; ratings do not move");
        return 0.0f;
    }
    // Used when the player has fewer rounds than every row asks for.
    float factor = rows.back().Multiplier();
    for (const RoundAndEloMultiplier& row : rows) {
        // The last matching row wins, so rows should ascend by round count. With rows at 0 and 30,
        // a player with 40 rounds gets the row at 30; in the reverse order he would get the row at
        // 0.
        if (row.RoundCount() <= round) factor = had2400Elo ? row.MultiplierWith2400Elo() : row.Multiplier();
    }
    return factor;
}

int32_t EloSettings::EloRangeIncreaseValue() const {
    const NetworkLobbySettings& lobby = Settings<NetworkLobbySettings>::Instance();
    const int64_t next = static_cast<int64_t>(lobby.CurrentEmptyLobbyTriedTime) + 1;
    const int64_t tries = lobby.Data.EmptyLobbyTryTime();
    // The range widens by one step per try and then jumps to the last-try range. With 5 tries, 0
    // to 2 tries made give 1 to 3 steps, and from 3 made on this line answers.
    if (next >= tries - 1) return Data.EloRangeLastTry();
    const int64_t width = static_cast<int64_t>(Data.EloRangeIncreaseValue()) * next;
    return static_cast<int32_t>(std::clamp<int64_t>(width, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void EloSettings::CalculateTeamPlayers() {
    // Cleared before the room check, so a call outside a room leaves no teams from an earlier one.
    TeamByEloHelperList.clear();
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    if (!client || !client->InRoom()) {
        engine::LogError("The teams are not split by Elo outside a room");
        return;
    }
    std::string why;
    for (const realtime::RoomMember& member : client->Members()) {
        std::optional<int32_t> elo = ReadTyped<int32_t>(member.Props, RoomKeys::Elo, why);
        if (!elo) LogRoomError(member.Id, "member " + std::to_string(member.Id) + ": " + why + "; his Elo counts as 0");
        // A member without a usable Elo still gets a row, and with it a team.
        TeamByEloHelperList.emplace_back(member.Id, elo.value_or(0));
    }
    SplitTeams(TeamByEloHelperList);
}

void EloSettings::SplitTeams(std::vector<TeamByEloHelper>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TeamByEloHelper& a, const TeamByEloHelper& b) { return a.Elo > b.Elo; });
    for (size_t i = 0; i < rows.size(); ++i) {
        // Each four rows are dealt Blue, Red, Red, Blue from the strongest down, so 2000, 1800,
        // 1600 and 1400 give 3400 on both sides. The swaps below trade one row for one, so the
        // team sizes set here stay.
        const size_t place = i % 4;
        rows[i].TargetTeam = place == 0 || place == 3 ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam;
    }

    const int32_t count = static_cast<int32_t>(rows.size());
    const bool exact = count <= kMaxFindMinCount;
    int64_t best = 0;
    if (exact) {
        std::vector<int32_t> values;
        values.reserve(rows.size());
        for (const TeamByEloHelper& row : rows) values.push_back(row.Elo);
        // The smallest difference over all splits, including uneven team sizes, so swaps may never
        // reach it. For 3000, 1000, 1000 and 1000 it is 0, yet two against two differ by at least
        // 2000; the pass limit ends the loop then.
        best = FindMin(values, count);
    }

    for (int32_t pass = 0; pass < kMaxSwapPasses; ++pass) {
        int64_t blue = 0;
        int64_t red = 0;
        for (const TeamByEloHelper& row : rows) {
            (row.TargetTeam == PlayerTeam::BlueTeam ? blue : red) += row.Elo;
        }
        const int64_t difference = std::llabs(red - blue);
        // Moving from the heavier team: the row leaves `from`, its partner comes from the other.
        const PlayerTeam from = red < blue ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam;
        const int64_t fromSum = from == PlayerTeam::BlueTeam ? blue : red;
        const int64_t toSum = from == PlayerTeam::BlueTeam ? red : blue;
        bool swapped = false;
        for (TeamByEloHelper& row : rows) {
            if (swapped) break;
            if ((row.TargetTeam == PlayerTeam::BlueTeam) != (from == PlayerTeam::BlueTeam)) continue;
            for (TeamByEloHelper& partner : rows) {
                if ((partner.TargetTeam == PlayerTeam::BlueTeam) == (from == PlayerTeam::BlueTeam)) continue;
                // What the heavier side gains by the trade, and the other side loses. At 3000
                // against 2600, trading 1500 for 1400 shifts -100 and gives 2900 against 2700, so
                // the difference falls from 400 to 200 and the swap is taken.
                const int64_t shift = static_cast<int64_t>(partner.Elo) - row.Elo;
                if (difference > std::llabs((fromSum + shift) - (toSum - shift))) {
                    partner.TargetTeam = row.TargetTeam;
                    row.TargetTeam = from == PlayerTeam::BlueTeam ? PlayerTeam::RedTeam : PlayerTeam::BlueTeam;
                    swapped = true;
                    break;
                }
            }
        }
        // The difference was measured before this pass's swap, so a split that reaches the best
        // value is recognised one pass later.
        if (exact && difference == best) break;
    }
}

int64_t EloSettings::FindMin(const std::vector<int32_t>& arr, int32_t n) {
    // The recursion doubles its calls with each value, hence the upper limit on n.
    if (n < 0 || static_cast<size_t>(n) > arr.size() || n > kMaxFindMinCount) {
        throw std::invalid_argument("FindMin takes 0 to " + std::to_string(kMaxFindMinCount) + " of the " +
                                    std::to_string(arr.size()) + " values, not " + std::to_string(n));
    }
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) total += arr[static_cast<size_t>(i)];
    return FindMinRec(arr, n, 0, total);
}

int64_t EloSettings::FindMinRec(const std::vector<int32_t>& arr, int32_t i, int64_t sumCalculated, int64_t sumTotal) {
    // One side holds sumCalculated and the other the rest, so they differ by |total - 2 * sum|.
    // For 3 and 1 the possible sums 0, 1, 3 and 4 give 4, 2, 2 and 4, and the minimum is 2.
    if (i == 0) return std::llabs(sumTotal - 2 * sumCalculated);
    const int32_t value = arr[static_cast<size_t>(i - 1)];
    return std::min(FindMinRec(arr, i - 1, sumCalculated + value, sumTotal),
                    FindMinRec(arr, i - 1, sumCalculated, sumTotal));
}

PlayerTeam EloSettings::GetMyTeamByElo(int32_t playerId) const {
    for (const TeamByEloHelper& entry : TeamByEloHelperList) {
        if (entry.Id == playerId) return entry.TargetTeam;
    }
    // Reached for an unknown player and also while the list is empty, so callers must be ready for
    // None.
    return PlayerTeam::None;
}
