#pragma once
// Level lookups on the per-level tables. Levels run from 0 to LastLevel(): at most 49, and lower
// when the experience table is too short for that, so no lookup ever reads past a table. Lookups
// take the player's level; a level outside 0..LastLevel() is read as the nearest end.
#include "menu/RewardData.h"

#include <cstdint>

class LevelSystem {
public:
    LevelSystem() = delete;

    static constexpr int32_t kMaxLevel = 49;

    // Empty tables until the launch sets them.
    static const ::RewardData& RewardData() { return t_rewardData(); }
    // Logs an error when the tables differ in length.
    static void SetRewardData(::RewardData value);

    // The highest level: 49, or the last index of a shorter experience table; 0 without entries.
    static int32_t LastLevel();

    // Experience needed to leave the level: its experience entry level + 1. The last level has no
    // next one; it answers its own limit, which the experience held there (limit − 1) never reaches.
    static int32_t ExperienceToNextLevel(int32_t level);
    // The level's own experience entry; 0 without experience entries.
    static int32_t ExperienceReward(int32_t level);
    // The experience entry of the last level; 0 without experience entries.
    static int32_t LastLevelExperienceLimit();
    // What reaching the level pays: the currency entries level − 1; 0 for level 0 and where the
    // table has no such entry.
    static int32_t SoftCurrencyReward(int32_t level);
    static int32_t HardCurrencyReward(int32_t level);

private:
    static int32_t ClampLevel(int32_t level);
    static int32_t RewardAt(const std::vector<int32_t>& table, int32_t level);

    struct State;
    // This world's tables.
    static ::RewardData& t_rewardData();
};
