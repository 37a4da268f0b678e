#pragma once
// A player's lifetime profile statistics, stored as compact JSON under the public user-data key
// "ProfileData" so that any client can read any player's profile.
#include <cstdint>
#include <map>
#include <string_view>

#include "core/JsonHelper.h"

class WeaponStat {
public:
    int32_t weaponID = 0;
    int32_t skinID = 0;
    int32_t Level = 1;
    // In a profile: matches the weapon was used in; in a match table: firing periods.
    int32_t UseCount = 0;
    float Accuracy = 0.0f;
    int32_t Kill = 0;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("weaponID", &WeaponStat::weaponID),
                                  JsonHelper::Field("skinID", &WeaponStat::skinID),
                                  JsonHelper::Field("Level", &WeaponStat::Level),
                                  JsonHelper::Field("UseCount", &WeaponStat::UseCount),
                                  JsonHelper::Field("Accuracy", &WeaponStat::Accuracy),
                                  JsonHelper::Field("Kill", &WeaponStat::Kill));
    }
};

class ProfileData {
public:
    int32_t Kill = 0;
    int32_t StatisticsKill = 0;
    int32_t Death = 0;
    int32_t StatisticsDeath = 0;
    int32_t Win = 0;
    int32_t Lose = 0;
    int32_t Match = 0;
    int32_t Headshot = 0;
    float ShotAccuracy = 0.0f;
    // Hours.
    float TimePlayed = 0.0f;
    std::map<int32_t, WeaponStat> UsedWeapons;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Kill", &ProfileData::Kill),
                                  JsonHelper::Field("StatisticsKill", &ProfileData::StatisticsKill),
                                  JsonHelper::Field("Death", &ProfileData::Death),
                                  JsonHelper::Field("StatisticsDeath", &ProfileData::StatisticsDeath),
                                  JsonHelper::Field("Win", &ProfileData::Win),
                                  JsonHelper::Field("Lose", &ProfileData::Lose),
                                  JsonHelper::Field("Match", &ProfileData::Match),
                                  JsonHelper::Field("Headshot", &ProfileData::Headshot),
                                  JsonHelper::Field("ShotAccuracy", &ProfileData::ShotAccuracy),
                                  JsonHelper::Field("TimePlayed", &ProfileData::TimePlayed),
                                  JsonHelper::Field("UsedWeapons", &ProfileData::UsedWeapons));
    }
};

// Stored text to profile: empty text is a new profile; text that does not read is logged and
// also gives a new profile, so one bad write never blocks the statistics from then on.
ProfileData DeserializeProfileData(std::string_view text);
