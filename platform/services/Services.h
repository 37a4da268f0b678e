#pragma once
// How game code reaches the outside services: one accessor per service, for the calling thread's
// world (see ServiceHub). Each throws std::logic_error when no world runs on the thread.
//
//   platform::services::Services::Reachability().IsNetVerified()
//
// Tests reach the in-process implementations' controls through the Local... accessors, or install
// their own implementation with Set... (nullptr goes back to the in-process one).
#include "platform/services/IEngineAnalytics.h"
#include "platform/services/IHostedAnalytics.h"
#include "platform/services/IMobileAnalytics.h"
#include "platform/services/IQualityTuning.h"
#include "platform/services/IReachability.h"
#include "platform/services/IRemoteConfig.h"
#include "platform/services/IRemoteSettings.h"
#include "platform/services/IVideoAds.h"
#include "platform/services/IWebClient.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::services {

class InProcessEngineAnalytics;
class InProcessHostedAnalytics;
class InProcessMobileAnalytics;
class InProcessQualityTuning;
class InProcessReachability;
class InProcessRemoteConfig;
class InProcessRemoteSettings;
class InProcessVideoAds;

class Services {
public:
    Services() = delete;

    static IReachability& Reachability();
    static IHostedAnalytics& HostedAnalytics();
    static IMobileAnalytics& MobileAnalytics();
    static IEngineAnalytics& EngineAnalytics();
    static IRemoteConfig& RemoteConfig();
    static IRemoteSettings& RemoteSettings();
    static IQualityTuning& QualityTuning();
    static IWebClient& WebClient();
    static IVideoAds& VideoAds();

    static void SetReachability(std::unique_ptr<IReachability> service);
    static void SetHostedAnalytics(std::unique_ptr<IHostedAnalytics> service);
    static void SetMobileAnalytics(std::unique_ptr<IMobileAnalytics> service);
    static void SetEngineAnalytics(std::unique_ptr<IEngineAnalytics> service);
    static void SetRemoteConfig(std::unique_ptr<IRemoteConfig> service);
    static void SetRemoteSettings(std::unique_ptr<IRemoteSettings> service);
    static void SetQualityTuning(std::unique_ptr<IQualityTuning> service);
    static void SetWebClient(std::unique_ptr<IWebClient> service);
    static void SetVideoAds(std::unique_ptr<IVideoAds> service);

    // The installed service as its in-process implementation, made on first use; throws
    // std::logic_error when another implementation is installed.
    static InProcessReachability& LocalReachability();
    static InProcessHostedAnalytics& LocalHostedAnalytics();
    static InProcessMobileAnalytics& LocalMobileAnalytics();
    static InProcessEngineAnalytics& LocalEngineAnalytics();
    static InProcessRemoteConfig& LocalRemoteConfig();
    static InProcessRemoteSettings& LocalRemoteSettings();
    static InProcessQualityTuning& LocalQualityTuning();
    static InProcessVideoAds& LocalVideoAds();

    // The calls the in-process services were given, in order (see ServiceHub).
    static const std::vector<std::string>& Calls();
};

}  // namespace platform::services
