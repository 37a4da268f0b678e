#pragma once
// The match scene's counter of the local player's profile statistics: it counts kills, shots,
// hits and weapon periods from the bus, merges them into the stored profile when the match ends
// and writes the profile back. It also makes the made-up profiles of bots.
//
// The stored profile is read once at the start. The end-of-match merge waits for it: a profile
// uploaded before the stored one arrived would replace a player's lifetime statistics with one
// match. A failed read is sent again after the back-off.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/ProfileData.h"
#include "backend/ProfileMatchCount.h"
#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Routine.h"

class WeaponData;
class EventPlayerKilled;
class EventPlayerShoot;
class EventEnemyHit;
class EventStartWeaponSwitch;
class EventGameStateChange;

class PlayerProfileManager : public SingletonComponent<PlayerProfileManager> {
public:
    // The running-average rule: (count × old + value) ÷ (count + 1).
    static float CalcPercentage(float oldAverage, float value, int32_t count);

    // The player's public "ProfileData" text ("" when there is none); an error goes to onError.
    static void RequestPlayerProfile(const std::string& backendId, std::function<void(const std::string&)> onResult,
                                     std::function<void(const std::string&)> onError);
    // Empty text: a new profile; text that does not read: logged, and a new profile.
    static ProfileData DeserializeProfileData(const std::string& text);
    // A made-up profile for a bot with count distinct weapons taken from the definitions, or from
    // every pistol, rifle, submachine gun and shotgun when fewer than count are given. Stops early
    // when the candidates run out.
    static ProfileData CreateRandomProfileData(const std::vector<std::shared_ptr<WeaponData>>* weapons, int32_t count);

    void RequestLocalPlayerProfile();
    void SetCurrentWeapon(int32_t id) { m_matchCount.SetCurrentWeapon(id); }
    void CalculateCurrentWeaponAccuracy() { m_matchCount.CalculateCurrentWeaponAccuracy(); }
    // Merges the ended match into the stored profile and uploads it.
    void UpdateLocalPlayerProfile();

    // Before the stored profile has arrived: the empty profile the merge will not use.
    const ProfileData& GetLocalPlayerProfileData() const { return _localProfileData; }
    bool HasLocalProfile() const { return m_profileRead; }
    bool InAIMode() const { return inAIMode; }

protected:
    void Awake() override { InitSingleton(this, false); }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ReadProfileAfterFirstFrame();
    void SendLocalProfileRequest(int32_t failures);
    void OnLocalProfile(const std::string& text);

    void OnPlayerKill(EventPlayerKilled& message);
    void OnPlayerShoot(EventPlayerShoot& message);
    void OnPlayerHit(EventEnemyHit& message);
    void OnWeaponSwitch(EventStartWeaponSwitch& message);
    void OnGameStateChanged(EventGameStateChange& message);
    void OnGameEnd();
    void FinishMatch();
    void TakeLifetimeTotals();

    ProfileData _localProfileData;
    ProfileMatchCount m_matchCount;
    // Kills, deaths and headshots of this match, added to the stored profile at the merge.
    ProfileData m_matchTotals;
    bool inAIMode = false;
    bool m_profileRead = false;

    // Taken when the match ends; the merge runs once the stored profile is there.
    struct MatchEnd {
        MatchResult Result = MatchResult::Draft;
        float GameTime = 0.0f;
        std::optional<int32_t> StatisticsKill;
        std::optional<int32_t> StatisticsDeath;
    };
    std::optional<MatchEnd> m_matchEnd;
    // The cache's lifetime kill and death totals before this match was added to them.
    std::optional<std::pair<int32_t, int32_t>> m_lifetimeBefore;
    bool m_uploaded = false;
};
