/*
 * Chooses a quality record from the saved preferences and applies its resolution scale and frame
 * rate. The setters save the player's choice and then run SetAppropriateTunableSettings, which
 * reads it back, so the preferences are the source of truth and have to be written first. The
 * tuning manager supplies the tuned record and calls Init after a delivery; in return it is told
 * of player overrides and frame rates.
 */
#include "services/QualityManager.h"

#include <cmath>

#include "core/Constants.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "services/QualityTuningManager.h"

#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr const char* kOriginalWidth = "OriginalWidth";
constexpr const char* kOriginalHeight = "OriginalHeight";

struct Preset {
    int32_t pixelLights;
    int32_t textureQuality;
    bool billboardsFaceCamera;
    float resolutionScale;
    int32_t decalEffect;
    int32_t muzzleFlashEffect;
    int32_t shellEffect;
    int32_t frameRate;
};

// Indexed directly by the value of Qualities, so the rows have to stay in enum order, one for each
// level from VeryLow (0) to Ultra (5).
constexpr Preset kPresets[] = {
    {0, 1, false, 0.4f, 3, 3, 1, 30},  // VeryLow
    {0, 1, false, 0.6f, 3, 3, 1, 30},  // Low
    {0, 0, false, 0.8f, 2, 2, 0, 60},  // Medium
    {1, 0, false, 1.0f, 2, 1, 0, 60},  // High
    {2, 0, true, 1.0f, 1, 1, 0, 60},   // VeryHigh
    {3, 0, true, 1.0f, 0, 0, 0, 60},   // Ultra
};

}  // namespace

QualityManager::QualityManager() = default;
QualityManager::~QualityManager() = default;

GameplaySettings GameplaySettings::Load() {
    GameplaySettings settings;
    const float look = engine::Prefs::GetFloat("MouseSensitivity", kDefaultLookSensitivity);
    if (std::isfinite(look)) {
        settings.LookSensitivity = look;
    } else {
        engine::LogError("GameplaySettings: saved MouseSensitivity is not a number; using the default");
    }
    settings.UseDynamicPad = engine::Prefs::GetInt("UseDynamicPad", 0) == 1;
    settings.UseSecondFireButton = engine::Prefs::GetInt("UseSecondFireButton", 0) == 1;
    return settings;
}

void QualityManager::Awake() {
    InitSingleton(this, true);
    // The member hides the type of the same name inside this class, so the type needs the leading
    // "::".
    GameplaySettings = ::GameplaySettings::Load();
}

std::optional<Qualities> QualityManager::CurrentQuality() const {
    if (!TunableQuality) return std::nullopt;
    return TunableQuality->tx_qualityLevel;
}

void QualityManager::Init() { SetAppropriateTunableSettings(); }

void QualityManager::SetAppropriateTunableSettings() {
    IsAutoQualityActive = engine::Prefs::GetInt(Constants::PREFS_AUTOQUALITY, 1) == 1;
    QualityTuningManager* tuning = QualityTuningManager::TryInstance();
    // The tuned record is worked out even when auto quality is off, because its level is the
    // default for a player who has saved none. Without a tuning manager or a tuned record, the
    // High preset stands in.
    std::shared_ptr<::TunableQuality> tuned =
        tuning && tuning->TunedQuality ? tuning->TunedQuality : GetLocalTunableQuality(Qualities::High);
    if (IsAutoQualityActive) {
        // Shares the tuning manager's record. A later delivery puts a new record there, and this
        // pointer keeps the old one until this method runs again.
        TunableQuality = tuned;
    } else {
        const int32_t level =
            engine::Prefs::GetInt(Constants::PREFS_QUALITY, static_cast<int32_t>(tuned->tx_qualityLevel));
        // A tuned record of level High with no saved choice gives the built-in High preset here,
        // not the tuned values. A saved number outside the enum is caught by
        // GetLocalTunableQuality.
        TunableQuality = GetLocalTunableQuality(static_cast<Qualities>(level));
    }
    AssignChangedQuality(TunableQuality->tx_qualityLevel);
}

// What gets applied comes from the current record; `level` only appears in the log line. The
// record therefore has to be set before the call.
void QualityManager::AssignChangedQuality(Qualities level) {
    if (!TunableQuality) {
        engine::LogError("QualityManager: no quality record to apply yet");
        return;
    }
    ChangeResolution(TunableQuality->tx_resolutionScale);
    ChangeFrameRate(TunableQuality->tx_targetFrameRate);
    char scale[32];
    // "%g" drops trailing zeros, so 0.6f is logged as 0.6, where std::to_string would give
    // 0.600000.
    std::snprintf(scale, sizeof scale, "%g", static_cast<double>(TunableQuality->tx_resolutionScale));
    engine::Log("Quality applied: " + ToString(level) + (IsAutoQualityActive ? " (auto)" : " (chosen)") +
                ", frame rate " + std::to_string(TunableQuality->tx_targetFrameRate) + ", resolution scale " + scale);
}

std::shared_ptr<::TunableQuality> QualityManager::GetLocalTunableQuality(Qualities level) {
    auto index = static_cast<int32_t>(level);
    // Guards the table lookup below: 9, for instance, becomes Medium, and the record then reports
    // Medium as its level, not 9.
    if (index < static_cast<int32_t>(Qualities::VeryLow) || index > static_cast<int32_t>(Qualities::Ultra)) {
        index = static_cast<int32_t>(Qualities::Medium);
    }
    const Preset& p = kPresets[index];
    auto record = std::make_shared<::TunableQuality>();
    record->tx_pixelLightCount = p.pixelLights;
    record->tx_textureQuality = p.textureQuality;
    record->tx_billboardFaceCamera = p.billboardsFaceCamera;
    record->tx_resolutionScale = p.resolutionScale;
    record->tx_bulletDecalEffect = p.decalEffect;
    record->tx_muzzleFlashEffect = p.muzzleFlashEffect;
    record->tx_bulletShellEffect = p.shellEffect;
    record->tx_qualityLevel = static_cast<Qualities>(index);
    record->tx_targetFrameRate = p.frameRate;
    return record;
}

void QualityManager::SetAutoQuality(bool isAutoQualityActive) {
    // Saved before the record is chosen again, since that step reads this preference. The
    // service's override flag is the opposite of auto quality.
    engine::Prefs::SetInt(Constants::PREFS_AUTOQUALITY, isAutoQualityActive ? 1 : 0);
    if (QualityTuningManager* tuning = QualityTuningManager::TryInstance())
        tuning->SetPlayerOverride(!isAutoQualityActive);
    SetAppropriateTunableSettings();
}

void QualityManager::ChangeQualityLevel(int32_t level) {
    // Stored as given, without a range check; the check happens when the level is turned into a
    // preset.
    engine::Prefs::SetInt(Constants::PREFS_QUALITY, level);
    SetAppropriateTunableSettings();
}

void QualityManager::ChangeFrameRate(int32_t frameRate) {
    if (QualityTuningManager* tuning = QualityTuningManager::TryInstance()) tuning->SetTargetFrameRate(frameRate);
    // Saved even when there is no tuning manager to pass the rate to.
    engine::Prefs::SetInt(Constants::TARGET_FRAMERATE, frameRate);
}

void QualityManager::ChangeResolution(float scale) {
    const int32_t width = engine::Prefs::GetInt(kOriginalWidth, 0);
    const int32_t height = engine::Prefs::GetInt(kOriginalHeight, 0);
    if (width <= 0 || height <= 0) return;
    // Scaling starts from the saved original size, not the current one, so repeated changes do not
    // compound. An original of 1920 x 1080 at 0.6 gives 1152 x 648, and going back to 1.0 restores
    // the full size.
    const double scaledWidth = static_cast<double>(width) * scale;
    const double scaledHeight = static_cast<double>(height) * scale;
    constexpr double kLargest = std::numeric_limits<int32_t>::max();
    // Written as a negated "in range" test so that a NaN scale, which fails every comparison, is
    // rejected too. The upper bound keeps the casts below defined.
    if (!(scaledWidth >= 1.0 && scaledWidth <= kLargest && scaledHeight >= 1.0 && scaledHeight <= kLargest)) {
        engine::LogError("QualityManager: resolution scale " + std::to_string(scale) + " gives no usable screen size");
        return;
    }
    engine::Device& device = *engine::Device::Current();
    device.screenWidth = static_cast<int32_t>(scaledWidth);
    device.screenHeight = static_cast<int32_t>(scaledHeight);
}
