#pragma once
// Free-for-all: every player for himself in one timed round; the player with the most kills wins.
// Every player joins Blue, so the Blue counters carry the whole match. Otherwise it plays like
// team deathmatch: the same entry, spawning, round start and end and team choice.
//
// The winner is the top killer's member id, never his display name: each member publishes his own
// name, so two players can show one and a member could claim another's.
#include <cstdint>
#include <optional>

#include "match/modes/TeamDeathmatchGameMode.h"

class FFAGameMode : public TeamDeathmatchGameMode {
public:
    static constexpr const char* kTypeName = "FFAGameMode";

    std::shared_ptr<GameModeBase> Clone() const override { return std::make_shared<FFAGameMode>(*this); }

    void Update() override {}
    int32_t GameModeCount() const override;
    void SetGameModeCount(int32_t value) override;
    // The team deathmatch round end, then the winner's banner: the top killer's display name, or
    // no winner when nobody has a kill. Kills no longer count once the round has ended.
    void RoundEnd() override;
    // Asks for GameEnd after 5 s, leaving the banner its time; the 3 s repeat is dropped while the
    // first request is pending.
    void RestartRound() override;
    // The master grants the rewards and statistics once and marks the room; every client shows
    // the free-for-all results, won only for the top killer.
    void GameEnd() override;
    // Won only for the top killer; lost for everybody when nobody has a kill.
    MatchResult GetLocalMatchResult() override;
    // Every enabled record in kill order; a record met twice is logged and skipped.
    std::map<PlayerStats*, MatchResult> GetAllMatchResults() override;

    // The top killer's member id: the first record in kill order (ties keep record order) when it
    // has a kill; none otherwise.
    static std::optional<int32_t> WinnerPlayerId();

protected:
    // On every client: the victim's loadout resets and the killer's team scores; the master
    // publishes the Blue kill total under both team keys and both round scores. The round score
    // panel stays as it is.
    void OnPlayerKilled(EventPlayerKilled& message) override;
    // The master only, for Blue only: one batch with the Blue kill total under "BTKS" and "RTKS".
    void UpdateTeamKillScore(PlayerTeam team) override;

private:
    // The match-end grant of this copy has been handed out (or a former master already did).
    bool m_granted = false;
};
