#pragma once
// Fires in bursts, reloads and goes back to the primary weapon now and then, while the local
// player is alive in a match: holds the fire button for a burst, taps the reload button and picks
// the weapon slot as a player would.
#include <string>

#include "bots/AutoTesterBrain.h"
#include "bots/MinMax.h"

class FireBehaviour : public AutoTesterBrain {
public:
    static constexpr const char* kTypeName = "FireBehaviour";

    MinMax FireDuration;
    MinMax WaitBetweenFire;
    MinMax WaitBetweenSwitchWeapon;
    MinMax WaitBetweenReload;

    void Init(AutoTesterThinker& thinker) override;
    void Think(AutoTesterThinker& thinker) override;
    void Validate(const std::string& prefix) const override;

    static auto JsonFields() {
        using B = FireBehaviour;
        return std::tuple_cat(AutoTesterBrain::JsonFields(),
                              JsonHelper::Fields(JsonHelper::Field("FireDuration", &B::FireDuration),
                                                 JsonHelper::Field("WaitBetweenFire", &B::WaitBetweenFire),
                                                 JsonHelper::Field("WaitBetweenSwitchWeapon", &B::WaitBetweenSwitchWeapon),
                                                 JsonHelper::Field("WaitBetweenReload", &B::WaitBetweenReload)));
    }

private:
    // Fires this frame: true while a burst runs.
    bool ThinkAlive(AutoTesterThinker& thinker);
};
