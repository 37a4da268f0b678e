#pragma once
// The in-process quality-tuning service: delivers the settings its settings name (empty text by
// default) in the frame after Init, and further deliveries on request; records what it is told
// (the last kKeptSnapshots snapshots at least, see CallRecord).
#include "platform/services/AnswerQueue.h"
#include "platform/services/CallRecord.h"
#include "platform/services/IQualityTuning.h"

#include <optional>
#include <vector>

namespace platform::services {

struct TunedSettings {
    std::string settingsJson;  // empty: nothing tuned for this device
    bool isBaseline = false;
    std::string segmentName;
};

struct QualityTuningSettings {
    TunedSettings initialSettings;  // what the first callback carries
    bool answerInit = true;         // false: Init gets no callback until DeliverSettings
};

struct QualitySnapshot {
    std::string name;
    bool ended = false;
};

class InProcessQualityTuning final : public IQualityTuning {
public:
    explicit InProcessQualityTuning(QualityTuningSettings settings = {});
    ~InProcessQualityTuning() override;

    void Init(std::string_view buildVersion, std::string_view defaultSettingsJson, SettingsCallback callback) override;
    void StartSnapshot(std::string_view name) override;
    void EndSnapshot() override;
    void SetPlayerOverride(bool overridden) override;
    void SetTargetFrameRate(int32_t framesPerSecond) override;

    // Test controls: another callback with these settings in a later frame. Before Init it is a
    // logged warning and nothing is delivered.
    void DeliverSettings(TunedSettings settings);
    // Records.
    bool IsInitialized() const { return m_initialized; }
    const std::string& BuildVersion() const { return m_buildVersion; }
    const std::string& DefaultSettingsJson() const { return m_defaultSettingsJson; }
    bool PlayerOverride() const { return m_playerOverride; }
    static constexpr size_t kKeptSnapshots = 256;
    const std::vector<QualitySnapshot>& Snapshots() const { return m_snapshots.Entries(); }
    // The name of the running snapshot, if one runs.
    std::optional<std::string> RunningSnapshot() const;
    int DeliveryCount() const { return m_deliveries; }

private:
    QualityTuningSettings m_settings;
    bool m_initialized = false;
    std::string m_buildVersion;
    std::string m_defaultSettingsJson;
    SettingsCallback m_callback;
    bool m_playerOverride = false;
    CallRecord<QualitySnapshot> m_snapshots{kKeptSnapshots};
    int m_deliveries = 0;
    AnswerQueue m_answers;
};

}  // namespace platform::services
