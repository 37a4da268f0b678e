#pragma once
// Owns the current graphics quality record and applies it: the tuned record while auto quality is
// on, otherwise the built-in preset of the level the player chose. A persistent manager of the
// loading scene; it has no record until the first tuned settings arrive (Init).
#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "services/TunableQuality.h"

#include <cstdint>
#include <memory>
#include <optional>

// The player's options that the match screen reads, loaded from saved preferences. A non-finite
// saved sensitivity reads as the default; a saved switch counts only when it is 1.
struct GameplaySettings {
    static constexpr float kDefaultLookSensitivity = 0.4f;

    float LookSensitivity = kDefaultLookSensitivity;
    bool UseDynamicPad = false;
    bool UseSecondFireButton = false;

    static GameplaySettings Load();
};

class QualityManager : public SingletonComponent<QualityManager> {
public:
    QualityManager();
    ~QualityManager() override;

    // The current record; none before Init. While auto quality is on it is the tuned record itself.
    std::shared_ptr<::TunableQuality> TunableQuality;
    bool IsAutoQualityActive = false;
    // Loaded when the manager wakes.
    ::GameplaySettings GameplaySettings;

    // The current record's level; none before Init.
    std::optional<Qualities> CurrentQuality() const;

    void Init();
    // Chooses the record from "AutoQuality" and "Quality" and applies its level.
    void SetAppropriateTunableSettings();
    void AssignChangedQuality(Qualities level);
    // A new record of the built-in preset; a level outside VeryLow..Ultra gives Medium.
    static std::shared_ptr<::TunableQuality> GetLocalTunableQuality(Qualities level);

    void SetAutoQuality(bool isAutoQualityActive);
    // Saved at once; applied while auto quality is off.
    void ChangeQualityLevel(int32_t level);
    void ChangeFrameRate(int32_t frameRate);
    // The saved unscaled screen size times scale; nothing when that size was never saved.
    static void ChangeResolution(float scale);

protected:
    void Awake() override;
};
