#include "match/EloSettings.h"

#include "backend/PlayerBackendData.h"
#include "match/PlayerStatManager.h"
#include "platform/engine/Log.h"

#include <algorithm>

#include <optional>
#include <utility>

std::string EloSettings::TeamByEloHelper::ToString() const {
    return "ID : " + std::to_string(Id) + ". Elo : " + std::to_string(Elo) + ". Team : " + ::ToString(TargetTeam);
}

bool EloSettings::ApplyTitleData(std::string_view text) {
    std::optional<EloSettingsForJson> record = JsonHelper::Deserialize<EloSettingsForJson>(text);
    if (!record) {
        engine::LogError("Json converted data is null. Ignoring");
        return false;
    }
    Data = std::move(*record);
    return true;
}

int32_t EloSettings::CalculatePlayerNewElo(int32_t playerId, bool /*isDiconnectedPlayer*/) const {
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    const int32_t elo = record && record->BackendData() ? record->BackendData()->Elo() : Data.StarterElo();
    return std::clamp(elo, std::min(Data.MinELO(), Data.MaxELO()), Data.MaxELO());
}

PlayerTeam EloSettings::GetMyTeamByElo(int32_t playerId) const {
    for (const TeamByEloHelper& entry : TeamByEloHelperList) {
        if (entry.Id == playerId) return entry.TargetTeam;
    }
    return PlayerTeam::None;
}
