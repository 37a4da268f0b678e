#pragma once
// The match screen's scoreboard: a pool of rows filled from the match records in ranking order,
// one list in free-for-all and a Blue and a Red list in the team modes, with the room line. Each
// opening rebuilds every row; while it is open it follows spawns, kills, team changes and leavers
// row by row. It also carries the game-end countdown and a team result block.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "hud/ScoreBoardSettings.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class EventPlayerDisconnect;
class EventPlayerJoinTeam;
class EventPlayerKilled;
class EventPlayerSpawn;
class PlayerStats;
class ScoreBoardItem;

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace ui {
class Text;
}

class Scoreboard : public SingletonComponent<Scoreboard> {
public:
    // ---- set with the scene before the component wakes
    std::shared_ptr<const ScoreBoardSettings> _scoreBoardSettings;
    engine::Ref<engine::GameObject> _scoreBoardParent;
    engine::Ref<engine::GameObject> _nonTeamParent;
    engine::Ref<engine::GameObject> _redTeamParent;
    engine::Ref<engine::GameObject> _blueTeamParent;
    engine::Ref<engine::Transform> _listParentNonTeamParent;
    engine::Ref<engine::Transform> _listRedTeamParent;
    engine::Ref<engine::Transform> _listBlueTeamParent;
    engine::Ref<ui::Text> _textRoomInfo;
    glm::vec4 _roundEndInfoColor{1.0f, 0.3f, 0.2f, 1.0f};
    engine::Ref<engine::GameObject> _exitButton;
    engine::Ref<engine::GameObject> _gameEndPanelParent;
    engine::Ref<engine::GameObject> _victoryDefeatParent;
    engine::Ref<engine::GameObject> _victoryText;
    engine::Ref<engine::GameObject> _defeatText;
    engine::Ref<ui::Text> _blueTeamScoreText;
    engine::Ref<ui::Text> _redTeamScoreText;

    // Opening refreshes every row, then shows the panel; closing hides it. With endGame the
    // game-end countdown of customWaitTime seconds starts as well (one at a time). The pool is
    // made on first use.
    void ChangeActivation(bool activation, bool endGame, float customWaitTime);
    // The scoreboard button: refreshes the rows when closed, then toggles.
    void ChangeActivationAuto();
    void Init();
    // Makes the pool 0.2 s later.
    engine::Routine WaitForInit();
    // The welcome view, the panel open with the team result block in place of the close button
    // and the room line.
    void ShowGameEndPanel(int32_t blueTeamScore, int32_t redTeamScore, bool isPlayersTeamWon);
    void HideGameEndPanel();

    bool IsOpen() const;
    // The rows of each list in display order, and every row in creation order (made on first use).
    const std::vector<engine::Ref<ScoreBoardItem>>& NonTeamRows() const { return _ScoreItemsNonTeam; }
    const std::vector<engine::Ref<ScoreBoardItem>>& RedTeamRows() const { return _ScoreItemsRedTeam; }
    const std::vector<engine::Ref<ScoreBoardItem>>& BlueTeamRows() const { return _ScoreItemsBlueTeam; }
    const std::vector<engine::Ref<ScoreBoardItem>>& AllRows() const { return _ScoreItemsAllTeamList; }
    // The row the list's next added player fills.
    int32_t NonTeamIndex() const { return nonTeamIndex; }
    int32_t RedTeamIndex() const { return redTeamIndex; }
    int32_t BlueTeamIndex() const { return blueTeamIndex; }
    float CurrentCounter() const { return _currentCounter; }

protected:
    void Awake() override { InitSingleton(this, false); }
    void OnEnable() override;
    void OnDisable() override;

private:
    using Rows = std::vector<engine::Ref<ScoreBoardItem>>;

    void InitPool();
    void UpdateAllRows();
    void AddPlayer(PlayerStats& record);
    void Populate(ScoreBoardItem& row, const PlayerStats& record) const;
    // The list of a record: the one list in free-for-all, else Blue for Blue and Red otherwise.
    Rows& ListOf(const PlayerStats& record);
    int32_t& IndexOf(const Rows& list);
    // Refills the player's row in its list, or adds him when he has none.
    void RefreshPlayer(int32_t playerId, bool leaveOtherTeam);
    void RemoveFromList(Rows& list, int32_t playerId);
    void StartGameEndCounter(float waitTime);
    engine::Routine GameEndCounter();

    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    void OnPlayerSpawn(EventPlayerSpawn& message);
    void OnPlayerDisconnect(EventPlayerDisconnect& message);
    void OnPlayerKilled(EventPlayerKilled& message);

    Rows _ScoreItemsAllTeamList;
    Rows _ScoreItemsNonTeam;
    Rows _ScoreItemsRedTeam;
    Rows _ScoreItemsBlueTeam;
    bool _nonTeam = false;
    int32_t nonTeamIndex = 0;
    int32_t redTeamIndex = 0;
    int32_t blueTeamIndex = 0;
    bool _initted = false;
    std::unique_ptr<std::vector<PlayerStats*>> _orderedPlayerStatsList;
    float _currentCounter = 0.0f;
    bool m_fullListLogged = false;
};
