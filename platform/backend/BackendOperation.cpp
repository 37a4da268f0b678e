/*
 * Turns a backend operation into its enumerator's name through one switch. The result points to a
 * string literal, so it stays valid for the whole run and the caller must not free it.
 */
#include "platform/backend/BackendOperation.h"

namespace platform::backend {

const char* ToString(BackendOperation operation) {
    // There is no default case, which lets compilers that check enum switches warn when a new
    // operation is added without a name here.
    switch (operation) {
        case BackendOperation::LoginWithDeviceId: return "LoginWithDeviceId";
        case BackendOperation::GetRoomServiceAuthToken: return "GetRoomServiceAuthToken";
        case BackendOperation::LinkDevice: return "LinkDevice";
        case BackendOperation::UnlinkDevice: return "UnlinkDevice";
        case BackendOperation::GetPlayerCombinedInfo: return "GetPlayerCombinedInfo";
        case BackendOperation::GetCatalogItems: return "GetCatalogItems";
        case BackendOperation::GetTitleData: return "GetTitleData";
        case BackendOperation::GetTitleNews: return "GetTitleNews";
        case BackendOperation::GetServerTime: return "GetServerTime";
        case BackendOperation::GetUserData: return "GetUserData";
        case BackendOperation::UpdateUserData: return "UpdateUserData";
        case BackendOperation::UpdateDisplayName: return "UpdateDisplayName";
        case BackendOperation::GetLeaderboard: return "GetLeaderboard";
        case BackendOperation::GetLeaderboardAroundPlayer: return "GetLeaderboardAroundPlayer";
        case BackendOperation::ExecuteCloudScript: return "ExecuteCloudScript";
        case BackendOperation::PurchaseItem: return "PurchaseItem";
    }
    // Reached by a number outside the enum, such as 16 cast to BackendOperation, so callers get a
    // printable text and never null.
    return "Unknown";
}

}  // namespace platform::backend
