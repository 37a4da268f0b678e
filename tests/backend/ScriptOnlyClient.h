#pragma once
// A backend client that only records cloud-script calls, so a test can answer each one itself.
#include "platform/backend/IBackendClient.h"

#include <vector>

namespace torvex::test {

class ScriptOnlyClient : public backend::IBackendClient {
public:
    struct Call {
        backend::CloudScriptRequest request;
        backend::ResultCallback<backend::CloudScriptResult> onResult;
        backend::ErrorCallback onError;
    };
    std::vector<Call> calls;

    void ExecuteCloudScript(const backend::CloudScriptRequest& request,
                            backend::ResultCallback<backend::CloudScriptResult> onResult,
                            backend::ErrorCallback onError) override {
        calls.push_back({request, std::move(onResult), std::move(onError)});
    }

    bool IsLoggedIn() const override { return true; }
    void LoginWithDeviceId(const backend::DeviceLoginRequest&, backend::ResultCallback<backend::LoginResult>,
                           backend::ErrorCallback) override {}
    void GetRoomServiceAuthToken(const std::string&, backend::ResultCallback<std::string>, backend::ErrorCallback) override {}
    void LinkDevice(const backend::LinkDeviceRequest&, backend::DoneCallback, backend::ErrorCallback) override {}
    void UnlinkDevice(const std::string&, backend::DoneCallback, backend::ErrorCallback) override {}
    void GetPlayerCombinedInfo(const backend::PlayerCombinedInfoRequest&,
                               backend::ResultCallback<backend::PlayerCombinedInfo>, backend::ErrorCallback) override {}
    void GetCatalogItems(const std::string&, backend::ResultCallback<std::vector<backend::CatalogItem>>,
                         backend::ErrorCallback) override {}
    void GetTitleData(const std::vector<std::string>&, backend::ResultCallback<std::map<std::string, std::string>>,
                      backend::ErrorCallback) override {}
    void GetTitleNews(std::optional<int32_t>, backend::ResultCallback<std::vector<backend::TitleNewsItem>>,
                      backend::ErrorCallback) override {}
    void GetServerTime(backend::ResultCallback<std::chrono::system_clock::time_point>, backend::ErrorCallback) override {}
    void GetUserData(const backend::GetUserDataRequest&, backend::ResultCallback<backend::UserDataResult>,
                     backend::ErrorCallback) override {}
    void UpdateUserData(const backend::UpdateUserDataRequest&, backend::ResultCallback<uint32_t>,
                        backend::ErrorCallback) override {}
    void UpdateDisplayName(const backend::UpdateDisplayNameRequest&, backend::ResultCallback<std::string>,
                           backend::ErrorCallback) override {}
    void GetLeaderboard(const backend::LeaderboardRequest&, backend::ResultCallback<std::vector<backend::LeaderboardEntry>>,
                        backend::ErrorCallback) override {}
    void GetLeaderboardAroundPlayer(const backend::LeaderboardAroundPlayerRequest&,
                                    backend::ResultCallback<std::vector<backend::LeaderboardEntry>>,
                                    backend::ErrorCallback) override {}
    void PurchaseItem(const backend::PurchaseItemRequest&, backend::ResultCallback<std::vector<backend::ItemInstance>>,
                      backend::ErrorCallback) override {}
};

}  // namespace torvex::test
