#pragma once
// Enters matches from the main menu and leaves them: searches a match a few seconds after the menu
// loads, clicks through the results screen and the reward panel at the match's end and, by chance,
// leaves a match early through the pause menu, unless that would come after the round's end.
#include <cstdint>
#include <string>
#include <vector>

#include "bots/AutoTesterBrain.h"
#include "bots/MinMax.h"
#include "core/GameEnums.h"
#include "platform/engine/Routine.h"

namespace ui {
class Button;
}

class EnterExitRoomBehaviour : public AutoTesterBrain {
public:
    static constexpr const char* kTypeName = "EnterExitRoomBehaviour";
    // Seconds the entry looks for the menu's matchmaking again when it has none yet.
    static constexpr float kMatchMakingRetry = 2.0f;
    static constexpr float kEntryDelay = 5.0f;
    static constexpr float kLeaveStepDelay = 2.0f;
    // An early leave this much after the round's end would never come.
    static constexpr float kLeaveMargin = 5.0f;

    float MatchScoreContinueDelay = 0.0f;
    float RewardsPanelContinueDelay = 0.0f;
    // Percent of matches left early.
    float ChanceToLeaveRoomEarly = 0.0f;
    MinMax WaitBeforeLeavingRoomEarly;
    // Copies of the memory, for display.
    bool IsLeavingRoomEarly = false;
    float TimeLeftToLeaveRoom = 0.0f;
    std::vector<GameModeTypes> GameModes;

    void Init(AutoTesterThinker& thinker) override;
    void Think(AutoTesterThinker& thinker) override;
    void Validate(const std::string& prefix) const override;

    static auto JsonFields() {
        using B = EnterExitRoomBehaviour;
        return std::tuple_cat(AutoTesterBrain::JsonFields(),
                              JsonHelper::Fields(JsonHelper::Field("MatchScoreContinueDelay", &B::MatchScoreContinueDelay),
                                                 JsonHelper::Field("RewardsPanelContinueDelay", &B::RewardsPanelContinueDelay),
                                                 JsonHelper::Field("ChanceToLeaveRoomEarly", &B::ChanceToLeaveRoomEarly),
                                                 JsonHelper::Field("WaitBeforeLeavingRoomEarly", &B::WaitBeforeLeavingRoomEarly),
                                                 JsonHelper::Field("GameModes", &B::GameModes)));
    }

private:
    engine::Routine EntryRoutine();
    engine::Routine EndRoutine();
    engine::Routine LeaveRoutine();
};
