#pragma once
// Bomb defuse: Blue against Red over a series of rounds. Red carries one bomb to a site and
// plants it; Blue stops the plant or defuses. A round ends on a wipe-out, the explosion, the
// defuse or the round clock; the match at the round limit or, optionally, once a team holds a
// majority of it. Money is earned per round, per kill, for the plant and for the defuse.
//
// The master decides every state and publishes it with its values in one batch; every client
// applies it when the state-change call arrives.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "match/modes/BasicGameMode.h"
#include "platform/engine/GameObject.h"

class EventBombPlanted;
class EventBombDefused;
class EventBombExploded;
class PlayerKilldData;
class PlayerNetwork;

namespace PlayerService::Data {
class PlayerWeaponData;
}

class DefuseGameMode : public BasicGameMode {
public:
    static constexpr const char* kTypeName = "DefuseGameMode";
    static constexpr const char* kDuplicateRecordError =
        "There are 2 identical keys for a player in the player stat list!";
    // The planted bomb's template when the asset names none.
    static constexpr const char* kDefaultBombTemplate = "match/PlantedBomb";
    // Seconds after a leave that left one member before the match ends.
    static constexpr float kOnePlayerLeftDelay = 3.0f;
    // A defuser's avatar may be this far outside the bomb's trigger (its copy lags the sender's).
    static constexpr float kDefuseReachTolerance = 1.0f;

    std::shared_ptr<GameModeBase> Clone() const override { return std::make_shared<DefuseGameMode>(*this); }
    void ReadOwnSettings(const nlohmann::json& json) override;

    // Where the current bomb was planted and who defused it; this world's own.
    static glm::vec3& C4_PlantPoint();
    static int32_t& C4_DefuserPlayerId();

    int32_t BombExplosionTime() const { return _bombExplosionTime; }
    int32_t BombDefuseTime() const { return _bombDefuseTime; }
    int32_t BombPlantTime() const { return _bombPlantTime; }
    // NewRoom or WarpUp.
    static bool IsRoomInWarmUp();
    // Rounds played: Blue's round score plus Red's.
    static int32_t currentRound();
    static bool IsMe(int32_t playerId);
    PlayerTeam RoundWinner() const { return _roundWinner; }
    engine::GameObject* PlantedBomb() const { return _plantedBombReference.Get(); }

    // Base set-up, then the carrier is cleared at the end of the frame (master).
    void InitOnAwake() override;
    // Base binding; the three bomb handlers once; the round scores on the panel.
    void InitOnNewPlayerDataUpdated() override;
    void Destroy() override;
    void Update() override {}
    int32_t GameModeCount() const override;
    void SetGameModeCount(int32_t value) override;

    PlayerTeam GetWinnerTeamForRoundEnd() override;
    // Refuses the state being published, and the bomb states once the round is ending or the
    // bomb has exploded; a plant only from Playing, a defuse only from BombPlanted.
    void AttemptToMoveState(GameStates target) override;
    void ApplyGameStateChanges(GameStates target) override;
    void WarmUp() override {}
    void RoundStart() override;
    void RoundEnd() override;
    void RestartRound() override;
    void GameEnd() override;
    bool IsCounterTeamSelectable() override;
    bool IsTerroristTeamSelectable() override;
    void DeclareRoundWinner(PlayerTeam winner) override;
    // Won when the local player's team has more round wins; equal scores go to Red.
    MatchResult GetLocalMatchResult() override;
    std::map<PlayerStats*, MatchResult> GetAllMatchResults() override;

    // A random Red player in registry order; -1 with no Red player.
    int32_t DecideBombOwner();
    // Drops the carrier's bomb at his feet (not once it is planted or the round is over) and
    // clears the carrier.
    void ThrowBackpackBomb();
    // The match's winner by round score: Blue only when strictly ahead.
    static PlayerTeam WinnerByRoundScore();
    // The team's wipe-out ends the round when the rules say so.
    void CheckTeamKill(PlayerTeam team);

    int32_t _numberOfRounds = 7;
    int32_t _roundStartPlayers = 2;
    int32_t _bombExplosionTime = 40;
    int32_t _bombDefuseTime = 5;
    int32_t _bombPlantTime = 3;
    int32_t _warmupToRoundStartDelay = 10;
    bool _endGameIfOnePlayerLeft = true;
    bool _endRoundIfNoTeamMemberLeft = true;
    bool _endGameInCaseOfObviousWin = true;
    std::string _bombWorldTemplate = kDefaultBombTemplate;

    static auto JsonFields() {
        using D = DefuseGameMode;
        return JsonHelper::Fields(JsonHelper::Field("_numberOfRounds", &D::_numberOfRounds),
                                  JsonHelper::Field("_roundStartPlayers", &D::_roundStartPlayers),
                                  JsonHelper::Field("_bombExplosionTime", &D::_bombExplosionTime),
                                  JsonHelper::Field("_bombDefuseTime", &D::_bombDefuseTime),
                                  JsonHelper::Field("_bombPlantTime", &D::_bombPlantTime),
                                  JsonHelper::Field("_warmupToRoundStartDelay", &D::_warmupToRoundStartDelay),
                                  JsonHelper::Field("_endGameIfOnePlayerLeft", &D::_endGameIfOnePlayerLeft),
                                  JsonHelper::Field("_endRoundIfNoTeamMemberLeft", &D::_endRoundIfNoTeamMemberLeft),
                                  JsonHelper::Field("_endGameInCaseOfObviousWin", &D::_endGameInCaseOfObviousWin),
                                  JsonHelper::Field("_bombWorldTemplate", &D::_bombWorldTemplate));
    }

protected:
    void OnPlayerDisconnect(EventPlayerDisconnect& message) override;
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message) override;
    void OnPlayerSpawn(EventPlayerSpawn& message) override;
    void OnPlayerKilled(EventPlayerKilled& message) override;
    void OnGameStateChanged(EventGameStateChange& message) override;

private:
    void OnBombPlanted(EventBombPlanted& message);
    void OnBombDefused(EventBombDefused& message);
    void OnBombExploded(EventBombExploded& message);

    // The master's publication of the state with its values.
    void PublishState(GameStates target);
    void CheckWarmUpToStartConditions(int32_t joinerId);
    void SetPlayerKilledOnWarmUp(const PlayerKilldData& kill);
    void SetPlayerSpawnedUI(int32_t playerId);
    void ClearAndDistributeBombOwner();
    void HandleBombPlant(int32_t planterId);
    void InstantiateC4(const glm::vec3& position, int64_t weaponUniqueId, int32_t bomberId);
    void ReplaceBombOwner(int32_t leaverId);
    // Both team strips of the match screen shown or hidden.
    static void ShowTeamStrips(bool shown);
    void DoBombExplosionDamage();
    // Master: schedules the match end when a leave left at most one other member.
    bool EndGameIfOnePlayerInTheGame();
    // Both GameEnd requests, as every match end asks.
    void RequestGameEnd();
    // The carrier's registered bomb, else a copy of his backend bomb.
    std::shared_ptr<PlayerService::Data::PlayerWeaponData> CarrierBomb(int32_t carrierId) const;
    static void SetBombOwner(int32_t playerId);

    engine::Ref<PlayerNetwork> _tempPlayer;
    engine::Ref<engine::GameObject> _plantedBombReference;
    GameStates _previousGameState = GameStates::NewRoom;
    bool _isInitialized = false;
    PlayerTeam _roundWinner = PlayerTeam::None;
    std::shared_ptr<PlayerService::Data::PlayerWeaponData> _c4Data;
    // The explosion of this round's bomb arrived: a later defuse changes nothing.
    bool m_bombExploded = false;
    bool m_granted = false;
};
