#pragma once
// The in-match controller of a match scene: it holds the running game mode (a per-match copy of
// the selected asset) and the one pending request to move the match to another state.
#include <functional>
#include <memory>
#include <optional>

#include "core/GameEnums.h"
#include "core/SingletonComponent.h"
#include "match/GameModeBase.h"
#include "platform/engine/Routine.h"

class InGameController : public SingletonComponent<InGameController> {
public:
    // How often the master repeats a request that no applied state has ended yet.
    static constexpr float kSafetyRepeatSeconds = 10.0f;

    ~InGameController() override;

    // The running mode; none until one is set.
    GameModeBase* CurrentGameMode() const { return m_currentGameMode.get(); }
    void SetCurrentGameMode(std::shared_ptr<GameModeBase> mode) { m_currentGameMode = std::move(mode); }

    // Keeps at most one request: a second one while it is pending is dropped. At the end of the
    // frame and after the delay, the master runs the action with the target, and again every
    // kSafetyRepeatSeconds while no state has been applied; another client only remembers the
    // target, and runs the action at the next repeat should it have become the master.
    void AttemptToMoveToGameState(GameStates target, std::function<void(GameStates)> action, float delay);
    // A state was applied: the pending request ends, the remembered target is forgotten and the
    // mode is entering no state.
    void ResetMoveStateSystemCallings();
    bool HasPendingRequest() const { return m_requestPending; }
    std::optional<GameStates> RememberedTarget() const { return m_rememberedTarget; }

    // The master's publication of a state. Until the room session carries it to the members,
    // the state is applied on this client at once.
    void PublishGameState(GameStates target);

protected:
    void Awake() override { InitSingleton(this, false); }
    void OnDestroy() override;

private:
    engine::Routine MoveRoutine(GameStates target, std::function<void(GameStates)> action, float delay);

    std::shared_ptr<GameModeBase> m_currentGameMode;
    bool m_requestPending = false;
    bool m_runningAction = false;
    engine::RoutineHandle m_moveRoutine;
    std::optional<GameStates> m_rememberedTarget;
};
