/*
 * Answers questions about levels from one set of reward tables per world. The experience table
 * alone decides the highest level, and a lookup by level first clamps to it. The experience
 * lookups therefore need only a check for an empty table, while the currency lookups also check
 * the length of their own table, which may be shorter.
 */
#include "menu/LevelSystem.h"

#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Counts at most 50 entries, indices 0 to 49, so further rows are ignored: a table of 60 entries
// still gives 49 as the last level.
int32_t Size(const std::vector<int32_t>& table) {
    return static_cast<int32_t>(std::min<size_t>(table.size(), LevelSystem::kMaxLevel + 1));
}

}  // namespace

struct LevelSystem::State {
    ::RewardData t_rewardData;
};

::RewardData& LevelSystem::t_rewardData() { return engine::WorldLocal<State>::Get().t_rewardData; }

void LevelSystem::SetRewardData(::RewardData value) {
    // The lengths are taken before the move, since value may no longer hold its tables after it.
    const size_t hard = value.HardCurrencyLevelData.size();
    const size_t soft = value.SoftCurrencyLevelData.size();
    const size_t experience = value.ExperienceLevelData.size();
    t_rewardData() = std::move(value);
    if (hard != soft || soft != experience) {
        engine::LogError("Level tables differ in length (hard currency " + std::to_string(hard) + ", soft currency " +
                         std::to_string(soft) + ", experience " + std::to_string(experience) +
                         "); a level without a currency entry pays none of it");
    }
}

int32_t LevelSystem::LastLevel() {
    // The last level's own experience entry is its limit.
    return std::max(0, Size(t_rewardData().ExperienceLevelData) - 1);
}

int32_t LevelSystem::ClampLevel(int32_t level) { return std::clamp(level, 0, LastLevel()); }

int32_t LevelSystem::ExperienceToNextLevel(int32_t level) {
    const std::vector<int32_t>& table = t_rewardData().ExperienceLevelData;
    if (table.empty()) return 0;
    const int32_t clamped = ClampLevel(level);
    // With the entries {0, 100, 250}, level 1 gives 250, and level 2, the last one, gives its own
    // 250 again.
    return clamped < LastLevel() ? table[clamped + 1] : table[clamped];
}

int32_t LevelSystem::ExperienceReward(int32_t level) {
    const std::vector<int32_t>& table = t_rewardData().ExperienceLevelData;
    return table.empty() ? 0 : table[ClampLevel(level)];
}

int32_t LevelSystem::LastLevelExperienceLimit() {
    const std::vector<int32_t>& table = t_rewardData().ExperienceLevelData;
    return table.empty() ? 0 : table[LastLevel()];
}

int32_t LevelSystem::RewardAt(const std::vector<int32_t>& table, int32_t level) {
    // Level 1 reads entry 0, while level 0 gives index -1 and so pays 0.
    const int32_t index = ClampLevel(level) - 1;
    return index >= 0 && index < static_cast<int32_t>(table.size()) ? table[index] : 0;
}

int32_t LevelSystem::SoftCurrencyReward(int32_t level) { return RewardAt(t_rewardData().SoftCurrencyLevelData, level); }

int32_t LevelSystem::HardCurrencyReward(int32_t level) { return RewardAt(t_rewardData().HardCurrencyLevelData, level); }
