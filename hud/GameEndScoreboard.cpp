/*
 * Fills the results screen from the ordered player statistics, reusing rows that already exist in
 * the scene. Start gathers those rows for the selected mode, so it must run before a show method
 * can fill any. The show methods record the call, set panels and banners, then take a fresh list,
 * hide the old rows and write one row per player until the rows run out. Click_ContinueButton
 * swaps this screen for the reward panel.
 */
#include "hud/GameEndScoreboard.h"

#include <algorithm>

#include "backend/PlayerBackendData.h"
#include "hud/GameEndScoreboardItem.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "menu/RewardPanel.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace {

void Collect(const engine::Ref<engine::GameObject>& content, std::vector<engine::Ref<GameEndScoreboardItem>>& rows) {
    for (GameEndScoreboardItem* row : content->GetComponentsInChildren<GameEndScoreboardItem>(true)) rows.emplace_back(row);
}

}  // namespace

void GameEndScoreboard::Start() {
    if (Settings<GameModeSettings>::Instance().SelectedGameModeType() != GameModeTypes::FFA) {
        Collect(_basicFriendTeamContent, _basicFriendScoreboardItems);
        Collect(_basicEnemyTeamContent, _basicEnemyScoreboardItems);
    } else {
        // Winner rows go in before loser rows and both share one list, so the best ranks fill the
        // winner area first: with 3 winner rows, rank 4 lands in the first loser row.
        Collect(_ffaWinnerTeamContent, _ffaScoreboardItems);
        Collect(_ffaLoserTeamContent, _ffaScoreboardItems);
    }
}

void GameEndScoreboard::ShowBanners(bool victory, bool defeat, bool draw) {
    _victoryParent->SetActive(victory);
    _defeatParent->SetActive(defeat);
    _drawParent->SetActive(draw);
    _rewardPanelVictoryParent->SetActive(victory);
    _rewardPanelDefeatParent->SetActive(defeat);
    _rewardPanelDrawParent->SetActive(draw);
}

void GameEndScoreboard::Fill(GameEndScoreboardItem& row, const PlayerStats& record, std::optional<int32_t> rank) const {
    const bool isLocal = record.PlayerId() == GameNetworkManager::Instance().LocalPlayerID();
    const auto& backend = record.BackendData();
    const std::string backendId = backend ? backend->ID() : std::string();
    // Without backend data the row still gets values: an empty ID and TR as the country.
    const auto country = backend ? backend->CountryCode() : PlayerService::Data::CountryCode::TR;
    if (rank) {
        row.SetTextFFA(record, record.KillCount, record.DeathCount, *rank, isLocal, backendId, country);
    } else {
        row.SetText(record, record.KillCount, record.DeathCount, isLocal, backendId, country);
    }
}

void GameEndScoreboard::ShowGameEndScoreboard(int32_t playerTeamScore, int32_t enemyTeamScore, bool isPlayerWon) {
    // Recorded before the early return, so a repeat while the screen is up still counts and
    // replaces LastShown but leaves the display as it is.
    m_shown = Shown{playerTeamScore, enemyTeamScore, isPlayerWon};
    ++m_showCount;
    if (_gameEndScoreboardParent->ActiveInHierarchy()) return;
    _ffaPanel->SetActive(false);
    _basicPanel->SetActive(true);
    _playerTeamScoreText->SetText(std::to_string(playerTeamScore));
    _enemyTeamScoreText->SetText(std::to_string(enemyTeamScore));
    // At 7 to 7 both victory and defeat come out false, even if isPlayerWon is true.
    const bool draw = playerTeamScore == enemyTeamScore;
    ShowBanners(!draw && isPlayerWon, !draw && !isPlayerWon, draw);
    ChangeActivation(true);

    _orderedPlayerStatsList = PlayerStatManager::Instance()->OrderedPlayerStatsList();
    const auto localTeam = static_cast<PlayerTeam>(GameNetworkManager::Instance().LocalPlayerTeam());
    // The banners and scores are already up here; without a list or a local team only the rows are
    // left as they were.
    if (!_orderedPlayerStatsList || localTeam == PlayerTeam::None) return;
    for (const auto& row : _basicEnemyScoreboardItems) row->Hide();
    for (const auto& row : _basicFriendScoreboardItems) row->Hide();
    _friendIndex = 0;
    _enemyIndex = 0;
    for (const PlayerStats* record : *_orderedPlayerStatsList) {
        const PlayerTeam team = record->PlayerTeamValue();
        if (team == PlayerTeam::None) continue;
        const bool friendly = team == localTeam;
        Rows& rows = friendly ? _basicFriendScoreboardItems : _basicEnemyScoreboardItems;
        // A reference, so the increment below advances the counter of the chosen team alone. Once
        // a team's rows are full its further players are skipped, while the loop goes on for the
        // other team.
        int32_t& index = friendly ? _friendIndex : _enemyIndex;
        // The authored rows cover a team of the largest room; a bigger team shows its best.
        if (index >= static_cast<int32_t>(rows.size())) continue;
        Fill(*rows[static_cast<size_t>(index)], *record, std::nullopt);
        ++index;
    }
}

void GameEndScoreboard::ShowGameEndScoreboardFFA(bool isPlayerWon) {
    m_shownFFA = isPlayerWon;
    ++m_showFFACount;
    _basicPanel->SetActive(false);
    _playerTeamScoreText->GetGameObject()->SetActive(false);
    _enemyTeamScoreText->GetGameObject()->SetActive(false);
    _ffaPanel->SetActive(true);
    ShowBanners(isPlayerWon, !isPlayerWon, false);
    ChangeActivation(true);

    _orderedPlayerStatsList = PlayerStatManager::Instance()->OrderedPlayerStatsList();
    if (!_orderedPlayerStatsList) return;
    for (const auto& row : _ffaScoreboardItems) row->Hide();
    // Ranks follow the list order from 1. Players beyond the last row are left out, and spare rows
    // are not filled: 8 players in 10 rows leave 2 hidden.
    const size_t count = std::min(_orderedPlayerStatsList->size(), _ffaScoreboardItems.size());
    for (size_t i = 0; i < count; ++i) Fill(*_ffaScoreboardItems[i], *(*_orderedPlayerStatsList)[i], static_cast<int32_t>(i + 1));
}

void GameEndScoreboard::ChangeActivation(bool activation) { _gameEndScoreboardParent->SetActive(activation); }

void GameEndScoreboard::Click_ContinueButton() {
    ChangeActivation(false);
    _rewardPanel->InitValues();
    _rewardPanel->ChangeActivation(true);
}
