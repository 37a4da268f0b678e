#pragma once
// The outside services of one world: kept in the world's per-world storage, so they are made with
// the world's first call and end with the world, after its objects. Game code reaches them through
// Services; tests swap them there.
//
// Each service is made on first use with the in-process implementation (the web client on
// cpp-httplib), unless one was installed before. The hub also keeps, in call order, the names of
// the calls that the in-process services were given ("RemoteConfig.Fetch", ...), for tests: the
// last kKeptCalls of them at least (see CallRecord), or every one with SetRecordAllCalls.
// Main thread only.
#include "platform/engine/World.h"
#include "platform/services/CallRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::services {

class IEngineAnalytics;
class IHostedAnalytics;
class IMobileAnalytics;
class IQualityTuning;
class IReachability;
class IRemoteConfig;
class IRemoteSettings;
class IVideoAds;
class IWebClient;

class ServiceHub final {
public:
    ServiceHub();
    ~ServiceHub();
    ServiceHub(const ServiceHub&) = delete;
    ServiceHub& operator=(const ServiceHub&) = delete;

    // The hub of the calling thread's world, made on first use. Throws std::logic_error when no
    // world runs on the thread.
    static ServiceHub& Current();

    IReachability& Reachability();
    IHostedAnalytics& HostedAnalytics();
    IMobileAnalytics& MobileAnalytics();
    IEngineAnalytics& EngineAnalytics();
    IRemoteConfig& RemoteConfig();
    IRemoteSettings& RemoteSettings();
    IQualityTuning& QualityTuning();
    IWebClient& WebClient();
    IVideoAds& VideoAds();

    // Installs a service in place of the current one, which is destroyed (its pending answers are
    // dropped); nullptr goes back to a fresh in-process one on next use.
    void SetReachability(std::unique_ptr<IReachability> service);
    void SetHostedAnalytics(std::unique_ptr<IHostedAnalytics> service);
    void SetMobileAnalytics(std::unique_ptr<IMobileAnalytics> service);
    void SetEngineAnalytics(std::unique_ptr<IEngineAnalytics> service);
    void SetRemoteConfig(std::unique_ptr<IRemoteConfig> service);
    void SetRemoteSettings(std::unique_ptr<IRemoteSettings> service);
    void SetQualityTuning(std::unique_ptr<IQualityTuning> service);
    void SetWebClient(std::unique_ptr<IWebClient> service);
    void SetVideoAds(std::unique_ptr<IVideoAds> service);

    // A boot makes a few dozen calls and a match a few per minute: this holds several matches.
    static constexpr size_t kKeptCalls = 1024;
    void RecordCall(std::string call) { m_calls.Add(std::move(call)); }
    const std::vector<std::string>& Calls() const { return m_calls.Entries(); }
    void ClearCalls() { m_calls.Clear(); }
    void SetRecordAllCalls(bool all) { m_calls.SetRecordAll(all); }

private:
    CallRecord<std::string> m_calls{kKeptCalls};
    std::unique_ptr<IReachability> m_reachability;
    std::unique_ptr<IHostedAnalytics> m_hostedAnalytics;
    std::unique_ptr<IMobileAnalytics> m_mobileAnalytics;
    std::unique_ptr<IEngineAnalytics> m_engineAnalytics;
    std::unique_ptr<IRemoteConfig> m_remoteConfig;
    std::unique_ptr<IRemoteSettings> m_remoteSettings;
    std::unique_ptr<IQualityTuning> m_qualityTuning;
    std::unique_ptr<IWebClient> m_webClient;
    std::unique_ptr<IVideoAds> m_videoAds;
};

}  // namespace platform::services
