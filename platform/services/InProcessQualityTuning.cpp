/*
 * Plays the part of a tuning service whose settings arrive by callback. Init stores the callback
 * and may queue the first delivery; DeliverSettings queues further ones, and each runs later from
 * m_answers. Snapshots form a record in which the last entry alone can still be running. The frame
 * rate is passed straight on to the current Device.
 */
#include "platform/services/InProcessQualityTuning.h"

#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/services/ServiceHub.h"

#include <utility>

namespace platform::services {

InProcessQualityTuning::InProcessQualityTuning(QualityTuningSettings settings) : m_settings(std::move(settings)) {}

InProcessQualityTuning::~InProcessQualityTuning() = default;

void InProcessQualityTuning::Init(std::string_view buildVersion, std::string_view defaultSettingsJson,
                                  SettingsCallback callback) {
    if (m_initialized) {
        engine::LogWarning("Quality tuning: already started; the second start is ignored");
        return;
    }
    ServiceHub::Current().RecordCall("QualityTuning.Init");
    // Set before DeliverSettings below, which drops settings while this is false.
    m_initialized = true;
    m_buildVersion = std::string(buildVersion);
    m_defaultSettingsJson = std::string(defaultSettingsJson);
    m_callback = std::move(callback);
    if (m_settings.answerInit) DeliverSettings(m_settings.initialSettings);
}

void InProcessQualityTuning::DeliverSettings(TunedSettings settings) {
    if (!m_initialized) {
        engine::LogWarning("Quality tuning: settings delivered before the service started are dropped");
        return;
    }
    m_answers.Post([this, settings = std::move(settings)] {
        // Counted before the callback runs and even if there is none, so the callback already sees
        // its own delivery in DeliveryCount.
        ++m_deliveries;
        const SettingsCallback callback = m_callback;  // a copy: the callback may replace this service
        if (callback) callback(settings.settingsJson, settings.isBaseline, settings.segmentName);
    });
}

void InProcessQualityTuning::StartSnapshot(std::string_view name) {
    // Ends the running snapshot first, so two never run at once: starting "a" and then "b" leaves
    // "a" ended and "b" running.
    EndSnapshot();
    ServiceHub::Current().RecordCall("QualityTuning.StartSnapshot");
    m_snapshots.Add({std::string(name), false});
}

void InProcessQualityTuning::EndSnapshot() {
    auto& snapshots = m_snapshots.MutableEntries();
    // With no snapshot running this returns before the hub is told, so a StartSnapshot that ends
    // nothing records no EndSnapshot call.
    if (snapshots.empty() || snapshots.back().ended) return;
    ServiceHub::Current().RecordCall("QualityTuning.EndSnapshot");
    snapshots.back().ended = true;
}

void InProcessQualityTuning::SetPlayerOverride(bool overridden) {
    ServiceHub::Current().RecordCall("QualityTuning.SetPlayerOverride");
    m_playerOverride = overridden;
}

void InProcessQualityTuning::SetTargetFrameRate(int32_t framesPerSecond) {
    ServiceHub::Current().RecordCall("QualityTuning.SetTargetFrameRate");
    engine::Device::Current()->targetFrameRate = framesPerSecond;
}

std::optional<std::string> InProcessQualityTuning::RunningSnapshot() const {
    const auto& snapshots = m_snapshots.Entries();
    if (snapshots.empty() || snapshots.back().ended) return std::nullopt;
    return snapshots.back().name;
}

}  // namespace platform::services
