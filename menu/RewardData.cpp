/*
 * Stores the level tables and builds the fallback set, in which the three tables have the same
 * length.
 */
#include "menu/RewardData.h"

#include <utility>

RewardData::RewardData(std::vector<int32_t> hardCurrencyLevelData, std::vector<int32_t> softCurrencyLevelData,
                       std::vector<int32_t> experienceLevelData)
    : HardCurrencyLevelData(std::move(hardCurrencyLevelData)),
      SoftCurrencyLevelData(std::move(softCurrencyLevelData)),
      ExperienceLevelData(std::move(experienceLevelData)) {}

RewardData RewardData::Defaults() {
    constexpr int32_t kLevels = 50;
    // The parentheses matter: they make fifty equal entries, while braces would make a list of two
    // numbers.
    RewardData data(std::vector<int32_t>(kLevels, 5), std::vector<int32_t>(kLevels, 1000), {});
    data.ExperienceLevelData.reserve(kLevels);
    for (int32_t i = 0; i < kLevels; ++i) data.ExperienceLevelData.push_back(100 * i + 100);
    return data;
}
