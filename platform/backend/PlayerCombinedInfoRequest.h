/*
 * Gathers on/off flags and name filters for one combined read and turns them into a single JSON
 * object. The flags start as false, so a default-made request asks for nothing until the caller
 * switches parts on.
 */
#pragma once
// Which parts of the caller's combined player information to read.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace platform::backend {

struct PlayerCombinedInfoRequest {
    struct ProfileOptions {
        bool ShowDisplayName = false;
        bool ShowCreated = false;
        bool ShowLocations = false;
        bool ShowAvatarUrl = false;
        bool ShowStatistics = false;
        bool ShowTotalValueToDateInUsd = false;
    };

    bool GetUserAccountInfo = false;
    bool GetUserInventory = false;
    bool GetUserVirtualCurrency = false;  // balances and recharge times
    bool GetPlayerProfile = false;
    ProfileOptions ProfileConstraints;
    bool GetPlayerStatistics = false;
    std::vector<std::string> PlayerStatisticNames;  // empty: every statistic
    bool GetUserData = false;
    std::vector<std::string> UserDataKeys;  // empty: every key

    // Writes each field whether or not its flag is set: ProfileConstraints goes out even while
    // GetPlayerProfile is false, and an empty name list becomes an empty array, not null. The
    // nested braces become JSON objects because each inner pair starts with a text; an entry
    // without a leading text key would turn the whole level into an array.
    nlohmann::json ToJson() const {
        const auto& c = ProfileConstraints;
        return {{"GetUserAccountInfo", GetUserAccountInfo},
                {"GetUserInventory", GetUserInventory},
                {"GetUserVirtualCurrency", GetUserVirtualCurrency},
                {"GetPlayerProfile", GetPlayerProfile},
                {"ProfileConstraints",
                 {{"ShowDisplayName", c.ShowDisplayName},
                  {"ShowCreated", c.ShowCreated},
                  {"ShowLocations", c.ShowLocations},
                  {"ShowAvatarUrl", c.ShowAvatarUrl},
                  {"ShowStatistics", c.ShowStatistics},
                  {"ShowTotalValueToDateInUsd", c.ShowTotalValueToDateInUsd}}},
                {"GetPlayerStatistics", GetPlayerStatistics},
                {"PlayerStatisticNames", PlayerStatisticNames},
                {"GetUserData", GetUserData},
                {"UserDataKeys", UserDataKeys}};
    }
};

}  // namespace platform::backend
