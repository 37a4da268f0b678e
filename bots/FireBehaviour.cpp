/*
 * Turns four remembered timers into weapon switches, reload taps and bursts of fire. Init draws
 * the first waits; Think asks ThinkAlive each frame whether a burst is running and sets the fire
 * axis to match. The timers move only while the local player is alive in a match, so they pause
 * during death.
 */
#include "bots/FireBehaviour.h"

#include "bots/AutoTesterThinker.h"
#include "combat/LocalInventoryManager.h"
#include "core/GameEnums.h"
#include "hud/RoomUI.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Random.h"
#include "platform/ui/VirtualInput.h"

namespace {

constexpr const char* kInitialized = "FireBehaviourInitialized";
constexpr const char* kWaitBetweenFire = "WaitBetweenFire";
constexpr const char* kFireDuration = "FireDuration";
constexpr const char* kWaitBetweenSwitch = "WaitBetweenSwitchWeapon";
constexpr const char* kWaitBetweenReload = "WaitBetweenReload";

// The fire button's axis: the match screen fires while it is held at exactly 1.
const std::string& FireAxis() {
    static const std::string name = "Fire1";
    return name;
}

// A player without a stats record counts as dead.
bool LocalPlayerAlive() {
    const PlayerStats* record = PlayerStatManager::Instance()->LocalPlayerStats();
    return record && !record->IsDead();
}

}  // namespace

void FireBehaviour::Init(AutoTesterThinker& thinker) {
    thinker.Remember(kInitialized, true);
    thinker.Remember(kWaitBetweenFire, WaitBetweenFire.GetRandom());
    // No burst runs until the first wait between bursts is over.
    thinker.Remember(kFireDuration, 0.0f);
    thinker.Remember(kWaitBetweenSwitch, WaitBetweenSwitchWeapon.GetRandom());
    thinker.Remember(kWaitBetweenReload, WaitBetweenReload.GetRandom());
}

void FireBehaviour::Think(AutoTesterThinker& thinker) {
    // The order matters: ThinkAlive comes last, so no timer is touched before Init has drawn it.
    // An absent timer reads as 0 and would act at once.
    const bool firing = GameNetworkManager::TryInstance() && thinker.Remember<bool>(kInitialized) && LocalPlayerAlive() &&
                        ThinkAlive(thinker);
    // The finger lifts between bursts, and off a dead player or a screen that is gone.
    const float held = firing ? 1.0f : 0.0f;
    // Written only on a change, not on every frame.
    if (ui::VirtualInput::GetAxis(FireAxis()) != held) ui::VirtualInput::SetAxis(FireAxis(), held);
}

bool FireBehaviour::ThinkAlive(AutoTesterThinker& thinker) {
    if (ProcessIntervalFloatMemory(thinker, kWaitBetweenSwitch) <= 0.0f) {
        thinker.Remember(kWaitBetweenSwitch, WaitBetweenSwitchWeapon.GetRandom());
        LocalInventoryManager::Instance()->SwitchWeaponTo(static_cast<SlotTypes>(engine::Random::Current()->Range(0, 1)));
    }
    if (ProcessIntervalFloatMemory(thinker, kWaitBetweenReload) <= 0.0f) {
        thinker.Remember(kWaitBetweenReload, WaitBetweenReload.GetRandom());
        RoomController::Instance()->ru->Press_ReloadButton();
    }
    if (ProcessIntervalFloatMemory(thinker, kWaitBetweenFire) <= 0.0f) {
        const float duration = FireDuration.GetRandom();
        thinker.Remember(kFireDuration, duration);
        // The burst's length is added because both timers run together. A wait of 3 with a burst
        // of 2 starts the next burst after 5 seconds, leaving 3 without fire.
        thinker.Remember(kWaitBetweenFire, WaitBetweenFire.GetRandom() + duration);
    }
    // Tested before the countdown, so a burst shorter than one frame still fires for a frame,
    // while one of length 0 does not fire.
    if (thinker.Remember<float>(kFireDuration) <= 0.0f) return false;
    ProcessIntervalFloatMemory(thinker, kFireDuration);
    return true;
}

void FireBehaviour::Validate(const std::string& prefix) const {
    AutoTesterBrain::Validate(prefix);
    // Ranges of 0 to 0 pass; for switching and reloading they mean acting on every frame.
    FireDuration.Validate(prefix + "FireDuration", true);
    WaitBetweenFire.Validate(prefix + "WaitBetweenFire", true);
    WaitBetweenSwitchWeapon.Validate(prefix + "WaitBetweenSwitchWeapon", true);
    WaitBetweenReload.Validate(prefix + "WaitBetweenReload", true);
}
