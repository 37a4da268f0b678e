#pragma once
// One graphics quality record: the level and the values that go with it. Its member names are the
// JSON keys the quality-tuning service exchanges.
#include "core/GameEnums.h"
#include "core/JsonHelper.h"

#include <cstdint>

class TunableQuality {
public:
    static constexpr const char* kTypeName = "TunableQuality";

    int32_t tx_pixelLightCount = 0;
    int32_t tx_textureQuality = 0;
    bool tx_billboardFaceCamera = false;
    float tx_resolutionScale = 0.8f;
    int32_t tx_bulletDecalEffect = 2;
    int32_t tx_muzzleFlashEffect = 2;
    int32_t tx_bulletShellEffect = 0;
    Qualities tx_qualityLevel = Qualities::Medium;
    int32_t tx_targetFrameRate = 60;

    // Whether the record can be applied: a known level, a positive resolution scale and frame rate.
    bool IsUsable() const;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("tx_pixelLightCount", &TunableQuality::tx_pixelLightCount),
                                  JsonHelper::Field("tx_textureQuality", &TunableQuality::tx_textureQuality),
                                  JsonHelper::Field("tx_billboardFaceCamera", &TunableQuality::tx_billboardFaceCamera),
                                  JsonHelper::Field("tx_resolutionScale", &TunableQuality::tx_resolutionScale),
                                  JsonHelper::Field("tx_bulletDecalEffect", &TunableQuality::tx_bulletDecalEffect),
                                  JsonHelper::Field("tx_muzzleFlashEffect", &TunableQuality::tx_muzzleFlashEffect),
                                  JsonHelper::Field("tx_bulletShellEffect", &TunableQuality::tx_bulletShellEffect),
                                  JsonHelper::Field("tx_qualityLevel", &TunableQuality::tx_qualityLevel),
                                  JsonHelper::Field("tx_targetFrameRate", &TunableQuality::tx_targetFrameRate));
    }
};
