#pragma once
// Team deathmatch: Blue against Red in one timed round; every kill scores a point for the
// killer's team and the team with more kills wins. Also what the NULL, Tournament and LAN types
// play. The state publication is the basic mode's.
#include "match/modes/BasicGameMode.h"

class PlayerKilldData;

class TeamDeathmatchGameMode : public BasicGameMode {
public:
    static constexpr const char* kTypeName = "TeamDeathmatchGameMode";
    static constexpr const char* kDuplicateRecordError =
        "There are 2 identical keys for a player in the player stat list!";

    std::shared_ptr<GameModeBase> Clone() const override { return std::make_shared<TeamDeathmatchGameMode>(*this); }

    // The base, then the team kill totals on the round score panel.
    void InitOnNewPlayerDataUpdated() override;
    // The spawn manager's per-frame work.
    void Update() override;
    // Records and scores start again; a player on a team asks for a spawn point.
    void RoundStart() override;
    // The local avatar goes back to the pool; the welcome camera again.
    void RoundEnd() override;
    // The winner by kills; the master grants the rewards and statistics once and marks the room.
    void GameEnd() override;
    bool IsCounterTeamSelectable() override;
    bool IsTerroristTeamSelectable() override;
    // Won when the local player's team has more kills; a draw is lost for everybody.
    MatchResult GetLocalMatchResult() override;
    // Every enabled record in kill order; a record met twice is logged and skipped.
    std::map<PlayerStats*, MatchResult> GetAllMatchResults() override;

protected:
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message) override;
    void OnPlayerSpawn(EventPlayerSpawn& message) override;
    // On every client: the victim's loadout resets, the killer's team scores; the master publishes
    // the team's kill total and round score.
    void OnPlayerKilled(EventPlayerKilled& message) override;
    // The victim's loadout back to the defaults; for the local victim the buy button and the
    // respawn.
    void ResetVictim(const PlayerKilldData& kill);

private:
    // The match-end grant of this copy has been handed out (or a former master already did).
    bool m_granted = false;
};
