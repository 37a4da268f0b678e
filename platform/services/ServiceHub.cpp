/*
 * Owns one slot per outside service and fills an empty slot with its default implementation when
 * the getter is first called. Installing a service before that call means the default is never
 * built; installing one later destroys the service in the slot. The hub itself lives in the
 * world's local storage, so two worlds do not share services or recorded calls. References from
 * the getters end when their slot is replaced or the hub is destroyed, so callers should fetch
 * them again instead of keeping them.
 */
#include "platform/services/ServiceHub.h"

#include "platform/services/HttpWebClient.h"
#include "platform/services/InProcessEngineAnalytics.h"
#include "platform/services/InProcessHostedAnalytics.h"
#include "platform/services/InProcessMobileAnalytics.h"
#include "platform/services/InProcessQualityTuning.h"
#include "platform/services/InProcessReachability.h"
#include "platform/services/InProcessRemoteConfig.h"
#include "platform/services/InProcessRemoteSettings.h"
#include "platform/services/InProcessVideoAds.h"

#include <utility>

namespace platform::services {
namespace {

// Implementation is named by the caller and Interface is deduced from the slot. If the constructor
// throws, the slot stays empty and the next call tries again.
template <class Implementation, class Interface>
Interface& Ensure(std::unique_ptr<Interface>& slot) {
    if (!slot) slot = std::make_unique<Implementation>();
    return *slot;
}

template <class Interface>
void Replace(std::unique_ptr<Interface>& slot, std::unique_ptr<Interface> service) {
    slot = std::move(service);  // the new one is in place before the old one is destroyed
}

}  // namespace

// The constructor and destructor are defined here because the header only forward-declares the
// interfaces, and unique_ptr needs the complete types to delete them.
ServiceHub::ServiceHub() = default;

// The order is spelled out because members would otherwise be destroyed in reverse order of
// declaration, which puts m_videoAds ahead of m_webClient. A new service needs its own line here
// to have a set place in the order.
ServiceHub::~ServiceHub() {
    // The web client first: it joins its worker thread.
    m_webClient.reset();
    m_videoAds.reset();
    m_qualityTuning.reset();
    m_remoteSettings.reset();
    m_remoteConfig.reset();
    m_engineAnalytics.reset();
    m_mobileAnalytics.reset();
    m_hostedAnalytics.reset();
    m_reachability.reset();
}

ServiceHub& ServiceHub::Current() {
    engine::World::Require("service hub (platform::services::ServiceHub)");
    return engine::WorldLocal<ServiceHub>::Get();
}

IReachability& ServiceHub::Reachability() { return Ensure<InProcessReachability>(m_reachability); }
IHostedAnalytics& ServiceHub::HostedAnalytics() { return Ensure<InProcessHostedAnalytics>(m_hostedAnalytics); }
IMobileAnalytics& ServiceHub::MobileAnalytics() { return Ensure<InProcessMobileAnalytics>(m_mobileAnalytics); }
IEngineAnalytics& ServiceHub::EngineAnalytics() { return Ensure<InProcessEngineAnalytics>(m_engineAnalytics); }
IRemoteConfig& ServiceHub::RemoteConfig() { return Ensure<InProcessRemoteConfig>(m_remoteConfig); }
IRemoteSettings& ServiceHub::RemoteSettings() { return Ensure<InProcessRemoteSettings>(m_remoteSettings); }
IQualityTuning& ServiceHub::QualityTuning() { return Ensure<InProcessQualityTuning>(m_qualityTuning); }
IWebClient& ServiceHub::WebClient() { return Ensure<HttpWebClient>(m_webClient); }
IVideoAds& ServiceHub::VideoAds() { return Ensure<InProcessVideoAds>(m_videoAds); }

void ServiceHub::SetReachability(std::unique_ptr<IReachability> service) { Replace(m_reachability, std::move(service)); }
void ServiceHub::SetHostedAnalytics(std::unique_ptr<IHostedAnalytics> service) {
    Replace(m_hostedAnalytics, std::move(service));
}
void ServiceHub::SetMobileAnalytics(std::unique_ptr<IMobileAnalytics> service) {
    Replace(m_mobileAnalytics, std::move(service));
}
void ServiceHub::SetEngineAnalytics(std::unique_ptr<IEngineAnalytics> service) {
    Replace(m_engineAnalytics, std::move(service));
}
void ServiceHub::SetRemoteConfig(std::unique_ptr<IRemoteConfig> service) { Replace(m_remoteConfig, std::move(service)); }
void ServiceHub::SetRemoteSettings(std::unique_ptr<IRemoteSettings> service) {
    Replace(m_remoteSettings, std::move(service));
}
void ServiceHub::SetQualityTuning(std::unique_ptr<IQualityTuning> service) { Replace(m_qualityTuning, std::move(service)); }
void ServiceHub::SetWebClient(std::unique_ptr<IWebClient> service) { Replace(m_webClient, std::move(service)); }
void ServiceHub::SetVideoAds(std::unique_ptr<IVideoAds> service) { Replace(m_videoAds, std::move(service)); }

}  // namespace platform::services
