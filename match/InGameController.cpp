#include "match/InGameController.h"

#include "network/GameNetworkManager.h"

InGameController::~InGameController() = default;

void InGameController::OnDestroy() {
    if (m_currentGameMode) m_currentGameMode->Destroy();
}

void InGameController::AttemptToMoveToGameState(GameStates target, std::function<void(GameStates)> action,
                                                 float delay) {
    if (m_requestPending) return;
    m_requestPending = true;
    m_moveRoutine = StartRoutine(MoveRoutine(target, std::move(action), delay));
}

engine::Routine InGameController::MoveRoutine(GameStates target, std::function<void(GameStates)> action,
                                              float delay) {
    co_await engine::WaitForEndOfFrame();
    if (delay > 0.0f) co_await engine::WaitForSeconds(delay);
    // Until a state is applied the master asks again now and then, in case its publication was
    // lost; the mode refuses the state it is already publishing.
    while (m_requestPending) {
        if (GameNetworkManager::Instance().IsMaster()) {
            struct Running {
                bool& flag;
                explicit Running(bool& f) : flag(f) { flag = true; }
                ~Running() { flag = false; }
            } running(m_runningAction);
            action(target);
        } else {
            m_rememberedTarget = target;
        }
        if (!m_requestPending) co_return;
        co_await engine::WaitForSeconds(kSafetyRepeatSeconds);
    }
}

void InGameController::ResetMoveStateSystemCallings() {
    // Inside the request's own action the routine ends by itself.
    if (!m_runningAction && m_moveRoutine.Running()) StopRoutine(m_moveRoutine);
    m_requestPending = false;
    m_rememberedTarget.reset();
    if (m_currentGameMode) m_currentGameMode->ChangingGameState = GameStates::NewRoom;
}

void InGameController::PublishGameState(GameStates target) {
    if (m_currentGameMode) m_currentGameMode->ApplyGameStateChanges(target);
}
