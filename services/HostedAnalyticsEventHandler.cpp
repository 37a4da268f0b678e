/*
 * Turns a measurement into a parameter list for the hosted service and logs it as one event.
 * Populate and Send both check readiness: a measurement skipped in Populate stays unsent even if
 * the service becomes ready before Send, because nothing of it was kept.
 */
#include "services/HostedAnalyticsEventHandler.h"

#include "platform/engine/Log.h"
#include "platform/services/Services.h"
#include "services/AnalyticsManager.h"
#include "services/SingleMeasurement.h"

namespace Ruvelle::Analytics {
namespace {

bool HostedReady() { return AnalyticsManager::Instance()->IsHostedAnalyticsInitialized(); }

}  // namespace

void HostedAnalyticsEventHandler::Populate(const SingleMeasurement& measurement) {
    // Cleared before the readiness check, so a reused sink cannot send its previous measurement
    // when this one is skipped.
    m_name.clear();
    m_parameters.clear();
    if (!HostedReady()) {
        engine::Log("Analytics: the hosted service is not ready; " + measurement.Name + " is not sent to it");
        return;
    }
    for (const auto& [key, value] : measurement.Fields) {
        using platform::services::AnalyticsParameter;
        if (const auto* i32 = std::get_if<int32_t>(&value)) {
            m_parameters.push_back({key, int64_t{*i32}});
        } else if (const auto* i16 = std::get_if<int16_t>(&value)) {
            m_parameters.push_back({key, int64_t{*i16}});
        } else if (const auto* i64 = std::get_if<int64_t>(&value)) {
            m_parameters.push_back({key, int64_t{static_cast<int32_t>(*i64)}});
        } else if (const auto* f = std::get_if<float>(&value)) {
            // Widening keeps the float's exact value: 0.1f arrives as about 0.10000000149.
            m_parameters.push_back({key, double{*f}});
        } else if (const auto* d = std::get_if<double>(&value)) {
            m_parameters.push_back({key, *d});
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            m_parameters.push_back({key, *text});
        }
    }
    // Set last, because an empty name is how Send knows that nothing was prepared.
    m_name = measurement.Name;
}

void HostedAnalyticsEventHandler::Send() {
    if (!HostedReady() || m_name.empty()) return;
    platform::services::Services::HostedAnalytics().LogEvent(m_name, m_parameters);
}

}  // namespace Ruvelle::Analytics
