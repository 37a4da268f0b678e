#pragma once
// The backend client over the in-process LocalBackend. A call hands its request to the server's
// thread and returns; the server serves the requests in the order they were sent (so a call whose
// answer is lost has still been applied, as on a real network), and the answer reaches the calling
// world's main-thread queue for a later frame. Belongs to one world's thread.
//
// When an answer is due but the server has not finished it yet: with the world's stepped stopwatch
// (tests, simulated runs) the frame waits for it, so every run sees its answers in the same frames;
// with real time it is taken in the first frame after it is ready, behind none of the client's
// later answers. A server whose database failed to open answers nothing (it has logged why, and
// its owner stops).
//
// Test controls: a latency in frames and seconds, failing the next calls of an operation with a
// given error (those never reach the server), never answering an operation, and a record of the
// calls (operation and arguments; tickets and tokens are never part of it): the last kKeptCalls at
// least (see services::CallRecord), or every one with SetRecordAllCalls.
#include "platform/backend/BackendCall.h"
#include "platform/backend/BackendOperation.h"
#include "platform/backend/BackendResult.h"
#include "platform/backend/IBackendClient.h"
#include "platform/services/CallRecord.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::backend {

class LocalBackend;

class LocalBackendClient final : public IBackendClient {
public:
    explicit LocalBackendClient(std::shared_ptr<LocalBackend> server);
    ~LocalBackendClient() override;
    LocalBackendClient(const LocalBackendClient&) = delete;
    LocalBackendClient& operator=(const LocalBackendClient&) = delete;

    void LoginWithDeviceId(const DeviceLoginRequest& request, ResultCallback<LoginResult> onResult,
                           ErrorCallback onError) override;
    bool IsLoggedIn() const override;
    void GetRoomServiceAuthToken(const std::string& applicationId, ResultCallback<std::string> onResult,
                                 ErrorCallback onError) override;
    void LinkDevice(const LinkDeviceRequest& request, DoneCallback onResult, ErrorCallback onError) override;
    void UnlinkDevice(const std::string& deviceId, DoneCallback onResult, ErrorCallback onError) override;
    void GetPlayerCombinedInfo(const PlayerCombinedInfoRequest& request, ResultCallback<PlayerCombinedInfo> onResult,
                               ErrorCallback onError) override;
    void GetCatalogItems(const std::string& catalogVersion, ResultCallback<std::vector<CatalogItem>> onResult,
                         ErrorCallback onError) override;
    void GetTitleData(const std::vector<std::string>& keys, ResultCallback<std::map<std::string, std::string>> onResult,
                      ErrorCallback onError) override;
    void GetTitleNews(std::optional<int32_t> count, ResultCallback<std::vector<TitleNewsItem>> onResult,
                      ErrorCallback onError) override;
    void GetServerTime(ResultCallback<std::chrono::system_clock::time_point> onResult, ErrorCallback onError) override;
    void GetUserData(const GetUserDataRequest& request, ResultCallback<UserDataResult> onResult,
                     ErrorCallback onError) override;
    void UpdateUserData(const UpdateUserDataRequest& request, ResultCallback<uint32_t> onResult,
                        ErrorCallback onError) override;
    void UpdateDisplayName(const UpdateDisplayNameRequest& request, ResultCallback<std::string> onResult,
                           ErrorCallback onError) override;
    void GetLeaderboard(const LeaderboardRequest& request, ResultCallback<std::vector<LeaderboardEntry>> onResult,
                        ErrorCallback onError) override;
    void GetLeaderboardAroundPlayer(const LeaderboardAroundPlayerRequest& request,
                                    ResultCallback<std::vector<LeaderboardEntry>> onResult, ErrorCallback onError) override;
    void ExecuteCloudScript(const CloudScriptRequest& request, ResultCallback<CloudScriptResult> onResult,
                            ErrorCallback onError) override;
    void PurchaseItem(const PurchaseItemRequest& request, ResultCallback<std::vector<ItemInstance>> onResult,
                      ErrorCallback onError) override;

    const std::shared_ptr<LocalBackend>& Server() const { return m_server; }

    // --- test controls ---
    // Answers arrive in the frames-th frame after the call (at least 1, the default) and not before
    // seconds of the world's unscaled time have passed since the call (0 by default).
    void SetLatencyFrames(int32_t frames);
    void SetLatencySeconds(double seconds);
    // The next count calls of the operation fail with the error without reaching the server.
    void FailNext(BackendOperation operation, int32_t count, BackendError error);
    // Calls of the operation still reach the server, but their answers are dropped.
    void SetNeverAnswer(BackendOperation operation, bool never);
    void SetNeverAnswerAll(bool never);
    static constexpr size_t kKeptCalls = 256;  // a boot makes about twenty
    const std::vector<BackendCall>& Calls() const { return m_calls.Entries(); }
    int32_t CountCalls(BackendOperation operation) const;
    void ClearCalls() { m_calls.Clear(); }
    void SetRecordAllCalls(bool all) { m_calls.SetRecordAll(all); }

private:
    struct State {
        std::string ticket;
        // Main thread: an answer that was due but not ready in this frame holds back the client's
        // later ones for the rest of the frame.
        int32_t deferredFrame = -1;
        uint64_t deferredFrom = 0;
    };
    struct PendingAnswer;
    struct InjectedFailure {
        int32_t count = 0;
        BackendError error;
    };

    template <class T, class Serve, class OnResult>
    void Send(BackendOperation operation, nlohmann::json arguments, Serve&& serve, OnResult onResult,
              ErrorCallback onError);
    std::optional<BackendError> TakeInjectedFailure(BackendOperation operation);
    bool NeverAnswers(BackendOperation operation) const;
    static void Queue(const std::shared_ptr<PendingAnswer>& pending);
    static void RunWhenDue(const std::shared_ptr<PendingAnswer>& pending);

    std::shared_ptr<LocalBackend> m_server;
    std::shared_ptr<State> m_state;  // answers hold it weakly: a gone client drops them
    uint64_t m_clientId = 0;         // the server queues this client's requests apart
    int32_t m_latencyFrames = 1;
    double m_latencySeconds = 0.0;
    std::map<BackendOperation, InjectedFailure> m_failures;
    std::set<BackendOperation> m_neverAnswer;
    bool m_neverAnswerAll = false;
    uint64_t m_nextSequence = 0;
    services::CallRecord<BackendCall> m_calls{kKeptCalls};
};

}  // namespace platform::backend
