/*
 * Copies a measurement's name and fields, then turns them into one engine analytics event.
 * Populate has to run before Send, which does nothing while the name is empty. Send picks the
 * event kind from text found in the name and leaves the kept copy unchanged, so a second Send
 * repeats the event.
 */
#include "services/EngineAnalyticsEventHandler.h"

#include "platform/services/Services.h"
#include "services/AnalyticsEventName.h"

using Ruvelle::Analytics::AnalyticsEventName;
using Ruvelle::Analytics::SingleMeasurement;

void EngineAnalyticsEventHandler::Populate(const SingleMeasurement& measurement) {
    m_name = measurement.Name;
    m_fields = measurement.Fields;
}

void EngineAnalyticsEventHandler::Send() {
    if (m_name.empty()) return;
    using platform::services::EngineAnalyticsValue;
    platform::services::EngineAnalyticsData data;
    data.reserve(m_fields.size());
    for (const auto& [key, value] : m_fields) {
        const EngineAnalyticsValue converted = std::visit(
            [](const auto& v) -> EngineAnalyticsValue {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, bool>) {
                    return v;
                } else if constexpr (std::is_floating_point_v<V>) {
                    return double{v};
                } else {
                    // Braces allow only widening here, so a new field type that int64_t might not
                    // hold fails to compile instead of losing digits.
                    return int64_t{v};
                }
            },
            value);
        data.emplace_back(key, converted);
    }
    auto& engine = platform::services::Services::EngineAnalytics();
    const std::string& name = m_name;
    // Each marker matches anywhere in the name and the first match wins: a name holding both the
    // start and finish markers goes out as a level start.
    if (name.find(AnalyticsEventName::EventLevelStart) != std::string::npos) {
        engine.LevelStart(name, std::move(data));
    } else if (name.find(AnalyticsEventName::EventLevelFinish) != std::string::npos) {
        engine.LevelComplete(name, std::move(data));
    } else if (name.find(AnalyticsEventName::EventLevelQuit) != std::string::npos) {
        engine.LevelQuit(name, std::move(data));
    } else {
        engine.CustomEvent(name, std::move(data));
    }
}
