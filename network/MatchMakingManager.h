#pragma once
// Quick matchmaking of the main menu: joins a public room of the selected mode whose Elo lies in a
// window around the player's own, widening the window while it searches; after a ping-dependent
// deadline it creates a room of its own on a random map of the mode. The bot mode, and team
// deathmatch for a player whose ping reaches the bot limit, get an offline bot room instead.
// Scene-bound: each main menu has its own.
#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "core/events/EventNetworkStatusChange.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <memory>
#include <string>

class GameModeBase;
class MapSettings;

class MatchMakingManager : public SingletonComponent<MatchMakingManager> {
public:
    static constexpr const char* kAnd = " AND ";
    static constexpr const char* kBetween = " BETWEEN ";
    static constexpr int32_t kRoomNumberMin = 11111;
    static constexpr int32_t kRoomNumberEnd = 99999;  // not included

    void StartMatchMaking();
    void StopMatchMaking();
    void CreateAIWithKDADifficulty();
    // Seconds since the search began; the read clears the start time (a second read measures
    // from -1).
    float ElapsedTime();
    int32_t SelectedEloRange() const { return m_selectedEloRange; }
    bool MatchMakingEnabled() const { return m_matchMakingEnabled; }
    void SetMatchMakingEnabled(bool value) { m_matchMakingEnabled = value; }

    void TryJoinGame();
    void FindAvaibleRoom();
    void CreateRandomForSelectedGameMode();
    void CreateAIMode();
    void SetAIGameModeDifficulty();

    // "C0=<mode> AND C5 BETWEEN <elo - range> AND <elo + range> AND C2=0", in 64-bit arithmetic so
    // no Elo overflows the window.
    static std::string RoomFilter(GameModeTypes mode, int32_t elo, int32_t range);
    static std::string EloWindowText(int32_t elo, int32_t range);
    // Kills and deaths below 1 count as 1.
    static AIDifficulty DifficultyFor(int32_t kills, int32_t deaths);
    static std::string RandomRoomName();
    // The bot map by the saved bot-match counter: the first; the second at exactly 3 (when there is
    // one); a random one from 4 on.
    static std::shared_ptr<MapSettings> BotMapFor(const GameModeBase& mode, int32_t botMatchCount);

    float MatchMakingStartTime() const { return m_matchMakingStartTime; }
    float TargetTimeToCreateRoom() const { return m_targetTimeToCreateRoom; }
    float SelectedWaitTime() const { return m_selectedWaitTime; }
    // The bot difficulty last chosen by the player's record.
    AIDifficulty LastAIDifficulty() const { return m_lastAIDifficulty; }

    void OnNetworkStatusChange(EventNetworkStatusChange& message);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine EloRoutine();
    engine::Routine RetryAfter(float seconds);
    void StartEloRoutine();
    void StopEloRoutine();
    // The selected mode asset; none (logged) when there is none or it has no map.
    std::shared_ptr<GameModeBase> SelectedModeWithMaps() const;
    static int32_t EloRangeIncreaseValue();
    static int32_t PlayerElo();
    void WriteState(const std::string& text, bool append);
    void WriteEloRange(int32_t range);

    float m_matchMakingStartTime = -1.0f;
    int32_t m_selectedEloRange = 0;
    float m_targetTimeToCreateRoom = 0.0f;
    float m_selectedWaitTime = 0.0f;
    bool m_matchMakingEnabled = false;
    engine::RoutineHandle m_eloRoutine;
    AIDifficulty m_lastAIDifficulty = AIDifficulty::Easy;
};
