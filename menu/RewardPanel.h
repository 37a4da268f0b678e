#pragma once
// The match-end reward panel on the room controller's object. The results screen's continue button
// fills it (InitValues) and shows it: the player leaves the room, sees what the match paid from the
// match-end reward table, may watch a video for half as much again, and goes back to the main menu.
#include <cstdint>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

namespace engine {
class GameObject;
}
namespace ui {
class Button;
class Text;
}  // namespace ui
class EventRewardedVideoWatch;

class RewardPanel : public engine::Script {
public:
    static constexpr const char* kDoubleRewardPlacement = "doublereward";
    static constexpr const char* kMultiplyErrorPrefix =
        "An error occured while trying to add extra coins to your account. Error : ";

    // Set with the scene before the component wakes.
    engine::Ref<engine::GameObject> _rewardPanelParent;
    engine::Ref<ui::Text> _totalSoftCurrencyReward;
    engine::Ref<ui::Text> _totalHardCurrencyReward;  // authored; the panel leaves it
    engine::Ref<ui::Text> _totalExperienceReward;
    engine::Ref<engine::GameObject> _participationParent;
    engine::Ref<ui::Text> _participationRewardText;
    engine::Ref<engine::GameObject> _winningRewardParent;
    engine::Ref<ui::Text> _winningRewardText;
    engine::Ref<engine::GameObject> _killParent;
    engine::Ref<ui::Text> _killCountText;
    engine::Ref<ui::Text> _killRewardText;
    engine::Ref<engine::GameObject> _noRewardParent;
    engine::Ref<engine::GameObject> _rewardedVideo;
    engine::Ref<ui::Text> _videoBoostSoftCurrencyReward;
    engine::Ref<ui::Button> _rewardedButton;
    engine::Ref<engine::GameObject> _rewardedButtonEffect;
    engine::Ref<ui::Button> _continueButton;

    // Leaves the room and fills the panel from the local records; sends the currency earned and the
    // match finish.
    void InitValues();
    void ChangeActivation(bool activate);

    void Click_ContinueButton();
    void Click_RewardedButton();
    void OnResultRewardedVideoWatch(EventRewardedVideoWatch& message);
    void OnResultMultiplyReward(bool result);
    void OnErrorMultiplyReward(const std::string& error);
    // Stops a running availability check and starts a new one.
    void StartCheckingAdAvailability();

    bool IsShown() const;
    int32_t TotalSoftCurrencyValue() const { return _totalSoftCurrencyValue; }
    bool IsRewardedVideoStart() const { return _isRewardedVideoStart; }
    bool IsCheckingAdAvailability() const { return _checkAdAvailability.Running(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // Once a second while the panel lives: while it is shown and no video was started from it, the
    // video button is shown exactly when the double-reward video is ready.
    engine::Routine CheckAdAvailability();
    void ShowAfter(const engine::Ref<engine::GameObject>& line, float seconds);
    static bool IsDoubleRewardsPlacementReady();
    // Plays the double-reward video; its result comes back on the bus.
    static void ShowDoubleRewardsPlacement();

    int32_t _totalSoftCurrencyValue = 0;
    engine::RoutineHandle _checkAdAvailability;
    bool _isRewardedVideoStart = false;
    bool _isDestroyed = false;
};
