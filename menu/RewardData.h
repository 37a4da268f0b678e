#pragma once
// The per-level tables: what reaching a level pays in hard and soft currency (by level − 1) and the
// experience needed to leave a level (read at level + 1). Received from the backend at launch.
#include "core/JsonHelper.h"

#include <cstdint>
#include <vector>

class RewardData {
public:
    RewardData() = default;
    RewardData(std::vector<int32_t> hardCurrencyLevelData, std::vector<int32_t> softCurrencyLevelData,
               std::vector<int32_t> experienceLevelData);

    // The tables the launch uses when the backend gives none: 50 levels of 5 hard and 1000 soft
    // currency, experience 100, 200, … 5000.
    static RewardData Defaults();

    std::vector<int32_t> HardCurrencyLevelData;
    std::vector<int32_t> SoftCurrencyLevelData;
    std::vector<int32_t> ExperienceLevelData;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("HardCurrency", &RewardData::HardCurrencyLevelData),
                                  JsonHelper::Field("SoftCurrency", &RewardData::SoftCurrencyLevelData),
                                  JsonHelper::Field("Experience", &RewardData::ExperienceLevelData));
    }
};
