#pragma once
// Talks to the quality-tuning service: starts it at start-up with the High preset as the default
// record and turns each delivery of tuned settings into the tuned record. A persistent manager of
// the loading scene.
#include "core/SingletonComponent.h"
#include "services/TunableQuality.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QualityTuningManager : public SingletonComponent<QualityTuningManager> {
public:
    QualityTuningManager();
    ~QualityTuningManager() override;

    // The record from the service, or the High preset when it sent nothing usable.
    std::shared_ptr<TunableQuality> TunedQuality;
    bool IsBaseLine = false;
    std::string SegmentName;
    std::string json;  // the last settings text received

    // Starts the service; `callback` runs when the first settings arrive, before the quality is applied.
    void InitTuningSettings(std::function<void()> callback);
    void TuningCallback(const std::string& settingsJson, bool isBaseline, const std::string& segmentName);
    void SetPlayerOverride(bool overridden);
    void SetTargetFrameRate(int32_t frameRate);
    void ChangeResolution(float scale);

protected:
    void Awake() override;

private:
    std::function<void()> _initResult;
};
