#pragma once
// The game's view of the hosted game backend.
//
// Contract of every operation:
// - It is asynchronous: it returns at once, and exactly one of its two callbacks runs later on the
//   main thread of the world that made the call, during that world's frame (never inside the call,
//   always in a later frame). An absent (empty) callback is skipped.
// - The error callback gets the backend's error: its code, message text and the failed endpoint.
// - Every operation but the login acts as the logged-in player: the session of the last successful
//   login identifies the caller, so writes always change the caller's own account. Before a login,
//   or once the session has expired, they fail with NotAuthenticated (and IsLoggedIn turns false).
// - Writes that carry a RequestId are applied once: a repeat with the same id (a retry after a lost
//   answer) gets the first result.
// - Two calls in flight are independent: each answer reaches the callbacks given with its own call.
// - Answers of a world that has ended are dropped.
// The session ticket and the room-service token are secrets: never log or show them.
#include "platform/backend/BackendError.h"
#include "platform/backend/CatalogItem.h"
#include "platform/backend/CloudScriptRequest.h"
#include "platform/backend/CloudScriptResult.h"
#include "platform/backend/DeviceLoginRequest.h"
#include "platform/backend/GetUserDataRequest.h"
#include "platform/backend/ItemInstance.h"
#include "platform/backend/LeaderboardAroundPlayerRequest.h"
#include "platform/backend/LeaderboardEntry.h"
#include "platform/backend/LeaderboardRequest.h"
#include "platform/backend/LinkDeviceRequest.h"
#include "platform/backend/LoginResult.h"
#include "platform/backend/PlayerCombinedInfo.h"
#include "platform/backend/PlayerCombinedInfoRequest.h"
#include "platform/backend/PurchaseItemRequest.h"
#include "platform/backend/TitleNewsItem.h"
#include "platform/backend/UpdateDisplayNameRequest.h"
#include "platform/backend/UpdateUserDataRequest.h"
#include "platform/backend/UserDataResult.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

template <class T>
using ResultCallback = std::function<void(const T&)>;
using DoneCallback = std::function<void()>;
using ErrorCallback = std::function<void(const BackendError&)>;

class IBackendClient {
public:
    virtual ~IBackendClient() = default;

    // Logs in with the device id and keeps the session for the later calls. Without an account
    // linked to the device: a new one when CreateAccount (NewlyCreated is then true), else
    // AccountNotFound (1001). InvalidTitleId for a title id the backend does not serve.
    virtual void LoginWithDeviceId(const DeviceLoginRequest& request, ResultCallback<LoginResult> onResult,
                                   ErrorCallback onError) = 0;
    // True while the client holds a session that the backend has not refused.
    virtual bool IsLoggedIn() const = 0;

    // A token with which the room service (application id) authenticates this player.
    virtual void GetRoomServiceAuthToken(const std::string& applicationId, ResultCallback<std::string> onResult,
                                         ErrorCallback onError) = 0;

    // Links the device id to the caller's account. Already linked to it: DeviceAlreadyLinked (1119)
    // unless ForceLink; linked to another account: LinkedDeviceAlreadyClaimed (1118) unless
    // ForceLink, which moves it to the caller.
    virtual void LinkDevice(const LinkDeviceRequest& request, DoneCallback onResult, ErrorCallback onError) = 0;
    // DeviceNotLinked when the device is not linked to the caller's account.
    virtual void UnlinkDevice(const std::string& deviceId, DoneCallback onResult, ErrorCallback onError) = 0;

    // The parts of the caller's information that the request asks for (the others are absent):
    // account, inventory, currency balances with recharge times, profile, statistics, user data.
    virtual void GetPlayerCombinedInfo(const PlayerCombinedInfoRequest& request,
                                       ResultCallback<PlayerCombinedInfo> onResult, ErrorCallback onError) = 0;

    // Every item of a catalog version ("OfflineCatalog"); an unknown version is InvalidParams.
    virtual void GetCatalogItems(const std::string& catalogVersion, ResultCallback<std::vector<CatalogItem>> onResult,
                                 ErrorCallback onError) = 0;
    // The title data of the keys that exist (every key when keys is empty); values are JSON text.
    virtual void GetTitleData(const std::vector<std::string>& keys,
                              ResultCallback<std::map<std::string, std::string>> onResult, ErrorCallback onError) = 0;
    // The newest title news, newest first; count none: the backend's default (10).
    virtual void GetTitleNews(std::optional<int32_t> count, ResultCallback<std::vector<TitleNewsItem>> onResult,
                              ErrorCallback onError) = 0;
    virtual void GetServerTime(ResultCallback<std::chrono::system_clock::time_point> onResult,
                               ErrorCallback onError) = 0;

    // The caller's user data (every key), or another player's Public keys only. Keys that the player
    // does not have (or may not be read) are simply absent. AccountNotFound for an unknown player.
    virtual void GetUserData(const GetUserDataRequest& request, ResultCallback<UserDataResult> onResult,
                             ErrorCallback onError) = 0;
    // Writes the caller's user data in one step; the result is the new data version. InvalidParams,
    // with nothing written, for a value over 32 KiB (32,768 bytes), more than 32 keys written and
    // removed in one request, or a write that adds keys past the account's 128.
    virtual void UpdateUserData(const UpdateUserDataRequest& request, ResultCallback<uint32_t> onResult,
                                ErrorCallback onError) = 0;
    // The result is the name now set. NameNotAvailable (1058) when another player has it (letter
    // case ignored); InvalidParams unless it has 3 to 25 printable characters, none of them the
    // markup brackets '<' and '>'.
    virtual void UpdateDisplayName(const UpdateDisplayNameRequest& request, ResultCallback<std::string> onResult,
                                   ErrorCallback onError) = 0;

    // A page of a leaderboard ("Kill", "KillWeekly", "KillMonthly"), highest value first; positions
    // count from 0. The weekly board restarts every Monday 00:00 UTC, the monthly one every 1st.
    virtual void GetLeaderboard(const LeaderboardRequest& request, ResultCallback<std::vector<LeaderboardEntry>> onResult,
                                ErrorCallback onError) = 0;
    // The rows around a player (the caller when PlayerId is empty).
    virtual void GetLeaderboardAroundPlayer(const LeaderboardAroundPlayerRequest& request,
                                            ResultCallback<std::vector<LeaderboardEntry>> onResult,
                                            ErrorCallback onError) = 0;

    // Runs a server-side script by name with its JSON argument, for the session's player. An unknown
    // or developer-only script, another revision or malformed arguments: InvalidParams.
    virtual void ExecuteCloudScript(const CloudScriptRequest& request, ResultCallback<CloudScriptResult> onResult,
                                    ErrorCallback onError) = 0;
    // Buys a catalog item with virtual currency; the result is the items granted. The server prices
    // the item from its catalog: another price or currency is InvalidParams, an unknown item
    // ItemNotFound, too little currency InsufficientFunds.
    virtual void PurchaseItem(const PurchaseItemRequest& request, ResultCallback<std::vector<ItemInstance>> onResult,
                              ErrorCallback onError) = 0;

    // The client installed in the calling thread's world; nullptr until one is installed there.
    // Throws std::logic_error when no world runs on the thread.
    static IBackendClient* Current();
    // Installs one in the calling thread's world (nullptr removes it) for as long as that world
    // lives; returns the previous one. The client must outlive the world or be removed first.
    // Throws std::logic_error when no world runs on the thread.
    static IBackendClient* SetCurrent(IBackendClient* client);
};

}  // namespace platform::backend
