#pragma once
// The operations of the backend client, by name: what the test controls and the call record refer to.
#include <cstdint>

namespace platform::backend {

enum class BackendOperation : int32_t {
    LoginWithDeviceId = 0,
    GetRoomServiceAuthToken = 1,
    LinkDevice = 2,
    UnlinkDevice = 3,
    GetPlayerCombinedInfo = 4,
    GetCatalogItems = 5,
    GetTitleData = 6,
    GetTitleNews = 7,
    GetServerTime = 8,
    GetUserData = 9,
    UpdateUserData = 10,
    UpdateDisplayName = 11,
    GetLeaderboard = 12,
    GetLeaderboardAroundPlayer = 13,
    ExecuteCloudScript = 14,
    PurchaseItem = 15,
};

// The enumerator's name, e.g. "LoginWithDeviceId".
const char* ToString(BackendOperation operation);

}  // namespace platform::backend
