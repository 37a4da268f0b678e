/*
 * Stands in for the backend where a test needs full control over cloud-script answers. Each script
 * call is stored with its request and both callbacks, and nothing is answered until the test picks
 * an entry and invokes one of them. That lets a test answer late, out of order, with an error or
 * not at all. The other requests are dropped without an answer, so code that waits for one of them
 * will not continue.
 */
#pragma once
// A backend client that only records cloud-script calls, so a test can answer each one itself.
#include "platform/backend/IBackendClient.h"

#include <vector>

namespace torvex::test {

class ScriptOnlyClient : public platform::backend::IBackendClient {
public:
    // Holds everything needed to check a call and answer it later. The request is copied, since
    // the caller's object may not outlive the call.
    struct Call {
        platform::backend::CloudScriptRequest request;
        platform::backend::ResultCallback<platform::backend::CloudScriptResult> onResult;
        platform::backend::ErrorCallback onError;
    };
    // Kept in call order and never trimmed here, so the index of a call stays valid. A reference
    // into the list does not: another script call may move the elements. Take a callback out
    // before running it if it can issue a further call.
    std::vector<Call> calls;

    // Returns before any callback runs, so the caller is always left with a pending request.
    void ExecuteCloudScript(const platform::backend::CloudScriptRequest& request,
                            platform::backend::ResultCallback<platform::backend::CloudScriptResult> onResult,
                            platform::backend::ErrorCallback onError) override {
        calls.push_back({request, std::move(onResult), std::move(onError)});
    }

    // Reports a login from the start, so code that checks for one goes ahead without
    // LoginWithDeviceId, which does nothing here.
    bool IsLoggedIn() const override { return true; }
    // From here on the overrides exist to make the class concrete. They invoke neither callback,
    // so a test that needs one of these answers has to use another client.
    void LoginWithDeviceId(const platform::backend::DeviceLoginRequest&, platform::backend::ResultCallback<platform::backend::LoginResult>,
                           platform::backend::ErrorCallback) override {}
    void GetRoomServiceAuthToken(const std::string&, platform::backend::ResultCallback<std::string>, platform::backend::ErrorCallback) override {}
    void LinkDevice(const platform::backend::LinkDeviceRequest&, platform::backend::DoneCallback, platform::backend::ErrorCallback) override {}
    void UnlinkDevice(const std::string&, platform::backend::DoneCallback, platform::backend::ErrorCallback) override {}
    void GetPlayerCombinedInfo(const platform::backend::PlayerCombinedInfoRequest&,
                               platform::backend::ResultCallback<platform::backend::PlayerCombinedInfo>, platform::backend::ErrorCallback) override {}
    void GetCatalogItems(const std::string&, platform::backend::ResultCallback<std::vector<platform::backend::CatalogItem>>,
                         platform::backend::ErrorCallback) override {}
    void GetTitleData(const std::vector<std::string>&, platform::backend::ResultCallback<std::map<std::string, std::string>>,
                      platform::backend::ErrorCallback) override {}
    void GetTitleNews(std::optional<int32_t>, platform::backend::ResultCallback<std::vector<platform::backend::TitleNewsItem>>,
                      platform::backend::ErrorCallback) override {}
    void GetServerTime(platform::backend::ResultCallback<std::chrono::system_clock::time_point>, platform::backend::ErrorCallback) override {}
    void GetUserData(const platform::backend::GetUserDataRequest&, platform::backend::ResultCallback<platform::backend::UserDataResult>,
                     platform::backend::ErrorCallback) override {}
    void UpdateUserData(const platform::backend::UpdateUserDataRequest&, platform::backend::ResultCallback<uint32_t>,
                        platform::backend::ErrorCallback) override {}
    void UpdateDisplayName(const platform::backend::UpdateDisplayNameRequest&, platform::backend::ResultCallback<std::string>,
                           platform::backend::ErrorCallback) override {}
    void GetLeaderboard(const platform::backend::LeaderboardRequest&, platform::backend::ResultCallback<std::vector<platform::backend::LeaderboardEntry>>,
                        platform::backend::ErrorCallback) override {}
    void GetLeaderboardAroundPlayer(const platform::backend::LeaderboardAroundPlayerRequest&,
                                    platform::backend::ResultCallback<std::vector<platform::backend::LeaderboardEntry>>,
                                    platform::backend::ErrorCallback) override {}
    void PurchaseItem(const platform::backend::PurchaseItemRequest&, platform::backend::ResultCallback<std::vector<platform::backend::ItemInstance>>,
                      platform::backend::ErrorCallback) override {}
};

}  // namespace torvex::test
