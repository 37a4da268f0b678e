/*
 * Carries the combined answer as independent optional parts, so a reader can tell a part that is
 * absent from one that is present but empty. An inventory with no items is a set optional holding
 * an empty vector; test each part before dereferencing it.
 */
#pragma once
// The caller's combined player information; a part is present only when it was asked for.
#include "platform/backend/ItemInstance.h"
#include "platform/backend/StatisticValue.h"
#include "platform/backend/UserDataRecord.h"
#include "platform/backend/VirtualCurrencyRechargeTime.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

struct PlayerCombinedInfo {
    struct TitleInfo {
        std::string DisplayName;
        std::chrono::system_clock::time_point Created;
        std::string AvatarUrl;
    };
    struct Account {
        std::string PlayerId;
        std::chrono::system_clock::time_point Created;
        std::string Username;
        std::optional<TitleInfo> Title;
        bool SocialLinked = false;
        bool GoogleLinked = false;
    };
    struct Location {
        std::string CountryCode;
    };
    // DisplayName, AvatarUrl and the lists are not optional, so an empty value here does not show
    // whether the field was left out or has no content.
    struct Profile {
        std::string PlayerId;
        std::string DisplayName;  // filled when ShowDisplayName was asked
        std::optional<std::chrono::system_clock::time_point> Created;
        std::vector<Location> Locations;
        std::string AvatarUrl;
        std::vector<StatisticValue> Statistics;
        // Unset is distinct from a total of 0.
        std::optional<uint32_t> TotalValueToDateInUsd;
    };

    std::string PlayerId;
    std::optional<Account> AccountInfo;
    std::optional<std::vector<ItemInstance>> UserInventory;
    std::optional<std::map<std::string, int32_t>> UserVirtualCurrency;
    std::optional<std::map<std::string, VirtualCurrencyRechargeTime>> UserVirtualCurrencyRechargeTimes;
    std::optional<Profile> PlayerProfile;
    std::optional<std::vector<StatisticValue>> PlayerStatistics;
    std::optional<std::map<std::string, UserDataRecord>> UserData;
    // Not optional, unlike UserData: 0 is also what it holds when nothing was filled in.
    uint32_t UserDataVersion = 0;
};

}  // namespace platform::backend
