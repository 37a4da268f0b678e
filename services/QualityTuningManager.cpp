/*
 * Keeps the tuned quality record up to date from the tuning service and passes player choices back
 * to it. InitTuningSettings registers TuningCallback, which replaces the record on each delivery,
 * resumes start-up the first time and then has QualityManager apply the result. QualityManager
 * reads TunedQuality from here, so the record has to be in place before its Init is called.
 */
#include "services/QualityTuningManager.h"

#include "core/JsonHelper.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/services/Services.h"
#include "services/QualityManager.h"

#include <optional>
#include <utility>

QualityTuningManager::QualityTuningManager() = default;
QualityTuningManager::~QualityTuningManager() = default;

void QualityTuningManager::Awake() { InitSingleton(this, true); }

void QualityTuningManager::InitTuningSettings(std::function<void()> callback) {
    // Set before the service starts, because it is serialized below as the default settings, and
    // readers find a record even before the first delivery.
    TunedQuality = QualityManager::GetLocalTunableQuality(Qualities::High);
    // Stored before Init, so the callback is already in place whenever the first delivery comes.
    _initResult = std::move(callback);
    const engine::Ref<QualityTuningManager> self(this);
    platform::services::Services::QualityTuning().Init(
        engine::Device::Current()->appVersion, JsonHelper::Serialize(*TunedQuality),
        [self](const std::string& settingsJson, bool isBaseline, const std::string& segmentName) {
            // A delivery that finds the reference empty is dropped.
            if (self) self->TuningCallback(settingsJson, isBaseline, segmentName);
        });
}

void QualityTuningManager::TuningCallback(const std::string& settingsJson, bool isBaseline,
                                          const std::string& segmentName) {
    std::optional<TunableQuality> received;
    // Blank text counts as "no settings" and leads to the High preset without an error being
    // logged.
    if (settingsJson.find_first_not_of(" \t\r\n") != std::string::npos) {
        received = JsonHelper::Deserialize<TunableQuality>(settingsJson);
        if (received && !received->IsUsable()) {
            engine::LogError(
                "Quality tuning: the tuned settings hold a level, resolution scale or frame rate that "
                "cannot be applied; the High preset is used");
            received.reset();
        }
    }
    // A new record is made for every delivery, so holders of the previous one keep their values
    // unchanged.
    TunedQuality = received ? std::make_shared<TunableQuality>(*received)
                            : QualityManager::GetLocalTunableQuality(Qualities::High);
    IsBaseLine = isBaseline;
    SegmentName = segmentName;
    // The raw text is kept even when its settings were rejected, so it can differ from
    // TunedQuality.
    json = settingsJson;
    engine::Log("Settings Received: " + settingsJson + "\nIsBaseLine: " + (isBaseline ? "True" : "False") +
                "\nSegmentName: " + segmentName);
    // Start-up goes on once; later deliveries only re-apply the quality.
    if (std::function<void()> initResult = std::exchange(_initResult, nullptr)) initResult();
    // Runs after the start-up callback, so a QualityManager that the callback brings into being is
    // also picked up here.
    if (QualityManager* quality = QualityManager::TryInstance()) quality->Init();
}

void QualityTuningManager::SetPlayerOverride(bool overridden) {
    platform::services::Services::QualityTuning().SetPlayerOverride(overridden);
}

void QualityTuningManager::SetTargetFrameRate(int32_t frameRate) {
    platform::services::Services::QualityTuning().SetTargetFrameRate(frameRate);
}

// Forwards to the static method, so it needs no QualityManager instance and does not inform the
// service.
void QualityTuningManager::ChangeResolution(float scale) { QualityManager::ChangeResolution(scale); }
