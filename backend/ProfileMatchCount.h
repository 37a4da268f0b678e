#pragma once
// One match's statistics of the local player, merged into the stored profile at the end. The
// scene manager feeds it from the bus; this holds only the counting rules.
#include <cstdint>
#include <map>
#include <optional>

#include "backend/ProfileData.h"
#include "core/GameEnums.h"

class ProfileMatchCount {
public:
    static constexpr int32_t kShotgunPellets = 7;

    void CountKill(int32_t killerId, int32_t victimId, int32_t weaponId, bool headshot, int32_t localId,
                   ProfileData& profile);
    void CountShot(bool shotgun);
    void CountHit();
    void SetCurrentWeapon(int32_t id);
    // Closes the current weapon's firing period; the counters are kept.
    void CalculateCurrentWeaponAccuracy();
    void StartPlaying(float gameTime);
    // The end-of-match steps up to the merge of the weapon table; owned weapons set skin and level
    // afterwards.
    void EndMatch(MatchResult result, float gameTime, ProfileData& profile);

    const std::optional<std::map<int32_t, WeaponStat>>& MatchWeapons() const { return _matchWeapons; }

private:
    int32_t _totalShootCount = 0;
    int32_t _totalHitCount = 0;
    int32_t _currentWeaponShootCount = 0;
    int32_t _currentWeaponHitCount = 0;
    std::optional<std::map<int32_t, WeaponStat>> _matchWeapons;
    int32_t _currentWeaponId = 0;
    float _startingTime = -1.0f;
};
