/*
 * Gives static access to the services of the calling thread's world by forwarding each call to
 * that world's hub. It holds no state of its own, so the hub is looked up on every call and the
 * same call can reach different services on threads that run different worlds. The Local accessors
 * go through the same getters and then narrow the result to the in-process class, which gives
 * tests its extra controls.
 */
#include "platform/services/Services.h"

#include "platform/services/InProcessEngineAnalytics.h"
#include "platform/services/InProcessHostedAnalytics.h"
#include "platform/services/InProcessMobileAnalytics.h"
#include "platform/services/InProcessQualityTuning.h"
#include "platform/services/InProcessReachability.h"
#include "platform/services/InProcessRemoteConfig.h"
#include "platform/services/InProcessRemoteSettings.h"
#include "platform/services/InProcessVideoAds.h"
#include "platform/services/ServiceHub.h"

#include <stdexcept>
#include <utility>

namespace platform::services {
namespace {

// The check is made at run time because a slot can hold any implementation of the interface. The
// name is used only in the error text, such as "The video ads service in use is not the in-process
// one".
template <class Implementation, class Interface>
Implementation& AsLocal(Interface& service, const char* name) {
    auto* local = dynamic_cast<Implementation*>(&service);
    if (!local) throw std::logic_error(std::string("The ") + name + " service in use is not the in-process one");
    return *local;
}

}  // namespace

// The getters can have a side effect: the first call in a world makes the hub, and the first call
// for a service makes that service.
IReachability& Services::Reachability() { return ServiceHub::Current().Reachability(); }
IHostedAnalytics& Services::HostedAnalytics() { return ServiceHub::Current().HostedAnalytics(); }
IMobileAnalytics& Services::MobileAnalytics() { return ServiceHub::Current().MobileAnalytics(); }
IEngineAnalytics& Services::EngineAnalytics() { return ServiceHub::Current().EngineAnalytics(); }
IRemoteConfig& Services::RemoteConfig() { return ServiceHub::Current().RemoteConfig(); }
IRemoteSettings& Services::RemoteSettings() { return ServiceHub::Current().RemoteSettings(); }
IQualityTuning& Services::QualityTuning() { return ServiceHub::Current().QualityTuning(); }
IWebClient& Services::WebClient() { return ServiceHub::Current().WebClient(); }
IVideoAds& Services::VideoAds() { return ServiceHub::Current().VideoAds(); }

// Ownership passes to the hub. When no world runs on the thread, Current throws and the service is
// destroyed with the parameter, so install services after the world has started.
void Services::SetReachability(std::unique_ptr<IReachability> service) {
    ServiceHub::Current().SetReachability(std::move(service));
}
void Services::SetHostedAnalytics(std::unique_ptr<IHostedAnalytics> service) {
    ServiceHub::Current().SetHostedAnalytics(std::move(service));
}
void Services::SetMobileAnalytics(std::unique_ptr<IMobileAnalytics> service) {
    ServiceHub::Current().SetMobileAnalytics(std::move(service));
}
void Services::SetEngineAnalytics(std::unique_ptr<IEngineAnalytics> service) {
    ServiceHub::Current().SetEngineAnalytics(std::move(service));
}
void Services::SetRemoteConfig(std::unique_ptr<IRemoteConfig> service) {
    ServiceHub::Current().SetRemoteConfig(std::move(service));
}
void Services::SetRemoteSettings(std::unique_ptr<IRemoteSettings> service) {
    ServiceHub::Current().SetRemoteSettings(std::move(service));
}
void Services::SetQualityTuning(std::unique_ptr<IQualityTuning> service) {
    ServiceHub::Current().SetQualityTuning(std::move(service));
}
void Services::SetWebClient(std::unique_ptr<IWebClient> service) {
    ServiceHub::Current().SetWebClient(std::move(service));
}
void Services::SetVideoAds(std::unique_ptr<IVideoAds> service) {
    ServiceHub::Current().SetVideoAds(std::move(service));
}

// With nothing installed, the getter makes the in-process service first and the cast succeeds.
// After SetReachability with another implementation this throws std::logic_error instead of
// returning a wrong type.
InProcessReachability& Services::LocalReachability() {
    return AsLocal<InProcessReachability>(Reachability(), "reachability");
}
InProcessHostedAnalytics& Services::LocalHostedAnalytics() {
    return AsLocal<InProcessHostedAnalytics>(HostedAnalytics(), "hosted analytics");
}
InProcessMobileAnalytics& Services::LocalMobileAnalytics() {
    return AsLocal<InProcessMobileAnalytics>(MobileAnalytics(), "mobile analytics");
}
InProcessEngineAnalytics& Services::LocalEngineAnalytics() {
    return AsLocal<InProcessEngineAnalytics>(EngineAnalytics(), "engine analytics");
}
InProcessRemoteConfig& Services::LocalRemoteConfig() {
    return AsLocal<InProcessRemoteConfig>(RemoteConfig(), "remote configuration");
}
InProcessRemoteSettings& Services::LocalRemoteSettings() {
    return AsLocal<InProcessRemoteSettings>(RemoteSettings(), "remote settings");
}
// There is no such accessor for the web client here, as its default is the HTTP one.
InProcessVideoAds& Services::LocalVideoAds() { return AsLocal<InProcessVideoAds>(VideoAds(), "video ads"); }
InProcessQualityTuning& Services::LocalQualityTuning() {
    return AsLocal<InProcessQualityTuning>(QualityTuning(), "quality tuning");
}

// Reads the hub's record without making any service, so checking the calls does not disturb which
// services exist.
const std::vector<std::string>& Services::Calls() { return ServiceHub::Current().Calls(); }

}  // namespace platform::services
