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

class QualityManager : public SingletonComponent<QualityManager> {
public:
    QualityManager();
    ~QualityManager() override;

    // The current record; none before Init. While auto quality is on it is the tuned record itself.
    std::shared_ptr<::TunableQuality> TunableQuality;
    bool IsAutoQualityActive = false;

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
