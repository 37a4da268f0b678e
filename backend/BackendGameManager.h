#pragma once
// The match scene's bridge to the backend. When the scene starts it resumes the room's messages,
// builds every member's backend record and announces the local player's join, or, for a player
// who joined a match under way, runs the safe check: it asks the master for the statistics
// snapshot every 3 s and leaves the room when no answer has completed the join within 20 s. At
// the end of a match it caches the results, and the master (or the local player alone in a bot
// match) uploads every player's rewards and statistics through cloud scripts. It also answers the
// lookup of a room member's backend record by room player id.
//
// Each upload carries a request id made of the script, the room's name and the player's backend
// id, so a new master repeating the grant of a match is answered from the first result.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEnums.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/WorldLocal.h"

class PlayerStats;

namespace PlayerService::Data {
class CatalogWeaponData;
class PlayerBackendData;
}  // namespace PlayerService::Data

class BackendGameManager : public engine::Script {
public:
    BackendGameManager();
    ~BackendGameManager() override;

    // The running manager, set when it starts; null once it is destroyed with its scene.
    static BackendGameManager* Instance() { return s_instance().Get(); }

    static constexpr int32_t kTimeLimitInSeconds = 20;
    static constexpr int32_t kRequestIntervalSeconds = 3;

    // The safe check: until the limit, ask (or announce, once master) every 3 s; then show the
    // error, record the reason, report "SafeCheckExit" and leave the room.
    engine::Routine SafeCheck();
    // Master or lobby player: announces the local join; otherwise asks the master for the snapshot.
    void DoProcess();
    // Ends the safe check wherever it stands; the counter is kept.
    void StopSafeCheck();
    bool IsSafeCheckRunning() const;
    int32_t TimeCounter() const { return _timeCounter; }

    // The network facade knows the member and the gateway holds its record.
    bool IsPlayerBackendDataExist(int16_t playerId) const;
    // That record; none (logged) otherwise.
    std::shared_ptr<PlayerService::Data::PlayerBackendData> FindPlayerBackendData(int16_t playerId) const;

    // The running mode's results and the scoreboard order, kept for the uploads.
    void CachePlayerList();
    // Nothing in a private room. isLocal (bot match): the local player's experience and soft
    // currency; otherwise, on the master only, those of every cached result.
    void DistributeMatchRewards(bool isLocal);
    // Nothing in a private room. A bot match: the local player's statistics with his unchanged
    // Elo; otherwise, on the master only, every cached player's, with the new Elo.
    void DistributePlayerStatistics(bool isAIGameMode);

    // Forwards to the gateway (the reward panel after a rewarded video).
    void RequestMultiplyReward(const std::string& historyKey, float multiplier, std::function<void(const bool&)> onResult,
                               std::function<void(const std::string&)> onError);
    // The member's match record takes the display name of the record stored under the backend id.
    void UpdateName(int16_t playerId, const std::string& backendId);
    // The catalog entry of the weapon id; none when the catalog lacks it.
    std::shared_ptr<PlayerService::Data::CatalogWeaponData> GetCatalogWeaponData(uint8_t weaponId) const;
    // EventLoadingProgress (DataGathering, 6).
    void SendLoadEvent();
    // Leaves the room at once, as the safe check would, and returns to the main menu.
    void LeaveRoomWithSafety();

    // The request id of one upload (at most 128 bytes).
    static std::string UploadRequestId(const std::string& script, const std::string& roomName, const std::string& backendId);

    void Start() override;

private:
    struct State {
        engine::Ref<BackendGameManager> s_instance;
    };
    static engine::Ref<BackendGameManager>& s_instance() { return engine::WorldLocal<State>::Get().s_instance; }

    void SendRewards(const std::string& backendId, bool isWon, int32_t killCount);
    void SendStatistics(const std::string& backendId, int32_t kills, int32_t deaths, int32_t elo);

    int32_t _timeLimitInSeconds = kTimeLimitInSeconds;
    int32_t _timeCounter = 0;
    float _loadingPercent = 6.0f;
    engine::RoutineHandle _safeCheck;
    // Filled at game end; copies, so a later master still has them when records change.
    struct CachedResult {
        std::shared_ptr<PlayerService::Data::PlayerBackendData> BackendData;
        MatchResult Result = MatchResult::Lost;
        int16_t KillCount = 0;
    };
    std::vector<CachedResult> _playerResultDict;
    struct CachedPlayer {
        int32_t PlayerId = 0;
        int16_t KillCount = 0;
        int16_t DeathCount = 0;
        std::shared_ptr<PlayerService::Data::PlayerBackendData> BackendData;
    };
    std::vector<CachedPlayer> _orderedPlayerStatsList;
};
