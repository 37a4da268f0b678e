#pragma once
// The end-of-match results screen: in the team modes both scores, victory, defeat or a draw, and
// the players split into the local player's team and the enemy team; in free-for-all victory or
// defeat and one ranked list. The outcome banner is mirrored on the reward panel, which the
// continue button hands over to.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"

class GameEndScoreboardItem;
class PlayerStats;
class RewardPanel;
namespace engine {
class GameObject;
}
namespace ui {
class Text;
}

class GameEndScoreboard : public SingletonComponent<GameEndScoreboard> {
public:
    struct Shown {
        int32_t OwnScore = 0;
        int32_t OtherScore = 0;
        bool IsPlayerWon = false;
    };

    // ---- set with the scene before the component wakes
    engine::Ref<engine::GameObject> _gameEndScoreboardParent;
    engine::Ref<engine::GameObject> _basicPanel;
    engine::Ref<engine::GameObject> _ffaPanel;
    engine::Ref<engine::GameObject> _victoryParent;
    engine::Ref<engine::GameObject> _defeatParent;
    engine::Ref<engine::GameObject> _drawParent;
    engine::Ref<engine::GameObject> _rewardPanelVictoryParent;
    engine::Ref<engine::GameObject> _rewardPanelDefeatParent;
    engine::Ref<engine::GameObject> _rewardPanelDrawParent;
    engine::Ref<ui::Text> _playerTeamScoreText;
    engine::Ref<ui::Text> _enemyTeamScoreText;
    engine::Ref<engine::GameObject> _basicFriendTeamContent;
    engine::Ref<engine::GameObject> _basicEnemyTeamContent;
    engine::Ref<engine::GameObject> _ffaWinnerTeamContent;
    engine::Ref<engine::GameObject> _ffaLoserTeamContent;
    // The reward panel on the room controller's object.
    engine::Ref<::RewardPanel> _rewardPanel;

    // Team results, once: equal scores show the draw whatever isPlayerWon says.
    void ShowGameEndScoreboard(int32_t playerTeamScore, int32_t enemyTeamScore, bool isPlayerWon);
    // Free-for-all results; a second call rebuilds them.
    void ShowGameEndScoreboardFFA(bool isPlayerWon);
    void ChangeActivation(bool activation);
    // Hides the screen and hands over to the reward panel.
    void Click_ContinueButton();

    bool IsShown() const { return _gameEndScoreboardParent->ActiveSelf(); }
    const std::vector<engine::Ref<GameEndScoreboardItem>>& FriendRows() const { return _basicFriendScoreboardItems; }
    const std::vector<engine::Ref<GameEndScoreboardItem>>& EnemyRows() const { return _basicEnemyScoreboardItems; }
    const std::vector<engine::Ref<GameEndScoreboardItem>>& FFARows() const { return _ffaScoreboardItems; }

    // What the match-end step asked for, each call recorded (a repeat shows nothing new): the
    // last team results and their count; the last free-for-all flag and its count.
    const std::optional<Shown>& LastShown() const { return m_shown; }
    int32_t ShowCount() const { return m_showCount; }
    const std::optional<bool>& LastShownFFA() const { return m_shownFFA; }
    int32_t ShowFFACount() const { return m_showFFACount; }

protected:
    void Awake() override { InitSingleton(this, false); }
    void Start() override;

private:
    using Rows = std::vector<engine::Ref<GameEndScoreboardItem>>;

    void ShowBanners(bool victory, bool defeat, bool draw);
    void Fill(GameEndScoreboardItem& row, const PlayerStats& record, std::optional<int32_t> rank) const;

    Rows _basicFriendScoreboardItems;
    Rows _basicEnemyScoreboardItems;
    Rows _ffaScoreboardItems;
    std::unique_ptr<std::vector<PlayerStats*>> _orderedPlayerStatsList;
    int32_t _friendIndex = 0;
    int32_t _enemyIndex = 0;

    std::optional<Shown> m_shown;
    int32_t m_showCount = 0;
    std::optional<bool> m_shownFFA;
    int32_t m_showFFACount = 0;
};
