/*
 * Shows a lobby item's state through the animator and, after a disconnect, resets the item
 * following a delay.
 */
#include "menu/NetworkLobbyPlayerItem.h"

#include "platform/media/Animator.h"

namespace UIWindowHandler::Torvex2::MainMenu {

void NetworkLobbyPlayerItem::ChangeItemState(LobbyPlayerItemState state) {
    m_currentState = state;
    if (media::Animator* animator = _animator.Get()) animator->SetInteger(media::Animator::StringToHash("State"), static_cast<int32_t>(state));
    // Every state change cancels a pending reset, so a player shown here during the wait is not
    // cleared by it.
    StopRoutine(m_backToNormal);
    m_backToNormal = {};
    if (state == LobbyPlayerItemState::Disconnected) m_backToNormal = StartRoutine(BackToNormal());
}

engine::Routine NetworkLobbyPlayerItem::BackToNormal() {
    co_await engine::WaitForSeconds(kBackToNormalSeconds);
    // Until the wait ends, the item still carries the id it had at the disconnect.
    PlayerId = -1;
    if (media::Animator* animator = _animator.Get()) animator->SetInteger(media::Animator::StringToHash("State"), 0);
    m_backToNormal = {};
}

}  // namespace UIWindowHandler::Torvex2::MainMenu
