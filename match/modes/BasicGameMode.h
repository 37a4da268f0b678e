#pragma once
// The networked mode without rounds of its own: team deathmatch, and what the NULL, Tournament
// and LAN types play. The master publishes each state; every client applies it.
#include "match/GameModeBase.h"

class BasicGameMode : public GameModeBase {
public:
    static constexpr const char* kTypeName = "BasicGameMode";

    std::shared_ptr<GameModeBase> Clone() const override { return std::make_shared<BasicGameMode>(*this); }

    void Update() override {}
    int32_t GameModeCount() const override;
    void SetGameModeCount(int32_t value) override;
    PlayerTeam GetWinnerTeamForRoundEnd() override { return PlayerTeam::None; }
    // Ignored for the state the client is in; otherwise handed to the match controller, which
    // keeps one request pending and runs AttemptToMoveState on the master.
    void MoveToGameState(GameStates target, float delay, bool safeCheck) override;
    // Refuses the state being published, and the bomb states while the round is ending.
    void AttemptToMoveState(GameStates target) override;
    // Every member: the pending request ends, the state's published values are read (the
    // reference time, the round winner; GameEnd closes the room), then the state is raised.
    void ApplyGameStateChanges(GameStates target) override;
    void WarmUp() override {}
    // The records and team scores start again.
    void RoundStart() override;
    // The welcome camera again.
    void RoundEnd() override;
    // One round: asks for GameEnd.
    void RestartRound() override;
    void GameEnd() override {}
    bool IsCounterTeamSelectable() override { return true; }
    bool IsTerroristTeamSelectable() override { return true; }
    void DeclareRoundWinner(PlayerTeam /*winner*/) override {}
    // Won when the player's team has the most kills.
    MatchResult GetLocalMatchResult() override;
    std::map<PlayerStats*, MatchResult> GetAllMatchResults() override;

protected:
    void OnRequestPlayerStats(EventRequestPlayerStats& /*message*/) override {}
    void OnPlayerDisconnect(EventPlayerDisconnect& /*message*/) override {}
    void OnPlayerJoinTeam(EventPlayerJoinTeam& /*message*/) override {}
    void OnPlayerSpawn(EventPlayerSpawn& /*message*/) override {}
    void OnPlayerKilled(EventPlayerKilled& /*message*/) override {}
    void OnGameStateChanged(EventGameStateChange& /*message*/) override {}

    // The master's publication: "State" and the state's values as one batch of room values, then
    // the state-change call to every member.
    void ChangeGameState(GameStates target);
};
