#include "match/EloSettings.h"

#include "platform/engine/Log.h"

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
