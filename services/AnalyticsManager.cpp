#include "services/AnalyticsManager.h"

#include "platform/engine/Device.h"
#include "platform/services/Services.h"

namespace Ruvelle::Analytics {

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::Awake() { InitSingleton(this, true); }

void AnalyticsManager::SetHostedAnalyticsReady(bool isReady) {
    m_isHostedAnalyticsInitialized = isReady;
    if (isReady)
        platform::services::Services::HostedAnalytics().SetUserProperty("version", engine::Device::Current()->appVersion);
}

}  // namespace Ruvelle::Analytics
