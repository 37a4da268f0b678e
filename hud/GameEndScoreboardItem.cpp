/*
 * Fills one results row from a player's stats or blanks it, and on a tap opens the profile of the
 * player it was filled for. SetTextFFA goes through SetText and then adds the rank. _backendID
 * ties the two halves together: SetText stores it, Hide clears it, and OnClick reads it to tell
 * whether the row stands for a player.
 */
#include "hud/GameEndScoreboardItem.h"

#include "backend/BackendDataManager.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerProfileSettings.h"
#include "backend/PlayerProfileWindow.h"
#include "match/EloSettings.h"
#include "match/PlayerStats.h"
#include "menu/FlagSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void GameEndScoreboardItem::SetText(const PlayerStats& playerStats, int32_t kill, int32_t death, bool isLocal,
                                    const std::string& backendID, PlayerService::Data::CountryCode country) {
    std::string name = playerStats.Name;
    const EloSettings& elo = Settings<EloSettings>::Instance();
    if (elo.DebugMode()) {
        // Backend data can be absent, and the elo then shows as 0.
        const auto& backend = playerStats.BackendData();
        name += "(elo:" + std::to_string(backend ? backend->Elo() : 0) +
                ".NewElo:" + std::to_string(elo.CalculatePlayerNewElo(playerStats.PlayerId(), false));
    }
    _playerNameText->SetText(std::move(name));
    _playerKillText->SetText(std::to_string(kill));
    _playerDeathText->SetText(std::to_string(death));
    _image->SetColor(isLocal ? _localColor : _remoteColor);
    _backendID = backendID;
    _flagImage->SetEnabled(true);
    _flagImage->SetSpriteName(Settings<FlagSettings>::Instance().GetCountryFlag(country));
}

void GameEndScoreboardItem::SetTextFFA(const PlayerStats& playerStats, int32_t kill, int32_t death, int32_t ffaCount,
                                       bool isLocal, const std::string& backendID, PlayerService::Data::CountryCode country) {
    SetText(playerStats, kill, death, isLocal, backendID, country);
    // A team row leaves this reference empty, so it is tested here and in Hide. The other widgets
    // are used unchecked and must be set.
    if (_ffaCountText) _ffaCountText->SetText("# " + std::to_string(ffaCount));
}

void GameEndScoreboardItem::Hide() {
    _playerNameText->SetText("");
    _playerKillText->SetText("");
    _playerDeathText->SetText("");
    _image->SetColor(_remoteColor);
    if (_ffaCountText) _ffaCountText->SetText("");
    _backendID.clear();
}

void GameEndScoreboardItem::OnClick() {
    if (_backendID.empty()) return;
    bool isBot = false;
    if (auto* data = PlayerService::Data::BackendDataManager::Instance()) {
        // The row counts as a bot's only if the id is listed, its entry is not null and the entry
        // says so. With no data manager or an unknown id, isBot stays false.
        const auto it = data->BackendDataList().find(_backendID);
        isBot = it != data->BackendDataList().end() && it->second && it->second->IsAI();
    }
    PlayerProfileSettings& profile = Settings<PlayerProfileSettings>::Instance();
    profile.SetIdAndName(_backendID, _playerNameText->GetText(), isBot);
    PlayerProfileWindow* window = PlayerProfileWindow::Instance();
    if (window) window->ShowLoading();
    profile.ReloadWindow(window);
}
