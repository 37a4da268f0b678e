/*
 * Counts kills and deaths straight into the profile, while shots, hits and weapon figures gather
 * here until EndMatch folds them in. SetCurrentWeapon divides the match into firing periods; a
 * period with shots becomes one entry in its weapon's average accuracy. EndMatch belongs once at
 * the end, because it adds to the profile and resets nothing here.
 */
#include "backend/ProfileMatchCount.h"

// A local player who kills himself fails the first test and gets a death, not a kill.
void ProfileMatchCount::CountKill(int32_t killerId, int32_t victimId, int32_t weaponId, bool headshot,
                                  int32_t localId, ProfileData& profile) {
    if (killerId == localId && killerId != victimId) {
        ++profile.Kill;
        if (_matchWeapons) {
            if (auto it = _matchWeapons->find(weaponId); it != _matchWeapons->end()) ++it->second.Kill;
        }
        if (headshot) ++profile.Headshot;
    } else if (victimId == localId) {
        ++profile.Death;
    }
}

void ProfileMatchCount::CountShot(bool shotgun) {
    const int32_t shots = shotgun ? kShotgunPellets : 1;
    _totalShootCount += shots;
    _currentWeaponShootCount += shots;
}

void ProfileMatchCount::CountHit() {
    ++_totalHitCount;
    ++_currentWeaponHitCount;
}

void ProfileMatchCount::SetCurrentWeapon(int32_t id) {
    if (!_matchWeapons) {
        _matchWeapons.emplace();
        (*_matchWeapons)[id] = WeaponStat{};
        _currentWeaponId = id;
        return;
    }
    _matchWeapons->try_emplace(id);
    if (id == _currentWeaponId) return;
    // The period is closed while _currentWeaponId still names the old weapon, or its accuracy
    // would go to the new one.
    if (_currentWeaponShootCount > 0) CalculateCurrentWeaponAccuracy();
    _currentWeaponId = id;
    _currentWeaponShootCount = 0;
    _currentWeaponHitCount = 0;
}

void ProfileMatchCount::CalculateCurrentWeaponAccuracy() {
    if (!_matchWeapons || _currentWeaponShootCount <= 0) return;
    const auto it = _matchWeapons->find(_currentWeaponId);
    if (it == _matchWeapons->end()) return;
    WeaponStat& e = it->second;
    const float accuracy = static_cast<float>(_currentWeaponHitCount) / static_cast<float>(_currentWeaponShootCount);
    // Running mean over periods: Accuracy 0.5 after 2 uses, then 2 hits in 10 shots, gives (0.2 +
    // 0.5 x 2) / 3 = 0.4.
    e.Accuracy = (accuracy + e.Accuracy * static_cast<float>(e.UseCount)) / static_cast<float>(e.UseCount + 1);
    ++e.UseCount;
}

void ProfileMatchCount::StartPlaying(float gameTime) {
    if (_startingTime == -1.0f) _startingTime = gameTime;
}

void ProfileMatchCount::EndMatch(MatchResult result, float gameTime, ProfileData& profile) {
    if (result == MatchResult::Lost) ++profile.Lose;
    if (result == MatchResult::Won) ++profile.Win;
    if (_totalShootCount > 0) {
        const float accuracy = static_cast<float>(_totalHitCount) / static_cast<float>(_totalShootCount);
        // Weighted by the matches before this one, so Match is raised only afterwards.
        profile.ShotAccuracy = (accuracy + profile.ShotAccuracy * static_cast<float>(profile.Match)) /
                               static_cast<float>(profile.Match + 1);
    }
    // No weapon change closes the last period, and the merge below needs its result.
    if (_currentWeaponShootCount > 0) CalculateCurrentWeaponAccuracy();
    if (_startingTime != -1.0f) profile.TimePlayed += (gameTime - _startingTime) / 60.0f / 60.0f;
    ++profile.Match;

    if (!_matchWeapons) return;
    for (const auto& [id, m] : *_matchWeapons) {
        if (auto it = profile.UsedWeapons.find(id); it != profile.UsedWeapons.end()) {
            // A weapon drawn but never fired still counts a use, with accuracy 0.
            WeaponStat& u = it->second;
            // The match weighs as one use, however many firing periods it had.
            u.Accuracy = (m.Accuracy + u.Accuracy * static_cast<float>(u.UseCount)) / static_cast<float>(u.UseCount + 1);
            ++u.UseCount;
            u.Kill += m.Kill;
        } else if (m.UseCount >= 1) {
            WeaponStat added;
            added.weaponID = id;
            added.Accuracy = m.Accuracy;
            added.Kill = m.Kill;
            added.UseCount = 1;
            profile.UsedWeapons[id] = added;
        }
    }
}
