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
    if (!GameNetworkManager::Instance().IsMaster()) {
        m_rememberedTarget = target;
        co_return;
    }
    m_runningAction = true;
    action(target);
    m_runningAction = false;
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
