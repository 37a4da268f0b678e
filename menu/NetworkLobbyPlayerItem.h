#pragma once
// One seat of the lobby window. A seat whose member left shows Disconnected and, a second later,
// is free again (PlayerId -1) while it remembers Disconnected, so a joiner takes it first.
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

#include <cstdint>

namespace media {
class Animator;
}

namespace UIWindowHandler::Torvex2::MainMenu {

enum class LobbyPlayerItemState : int32_t { None = 0, Joined = 1, Disconnected = 2 };

class NetworkLobbyPlayerItem : public engine::Script {
public:
    static constexpr float kBackToNormalSeconds = 1.0f;

    int32_t PlayerId = -1;
    engine::Ref<media::Animator> _animator;

    LobbyPlayerItemState CurrentState() const { return m_currentState; }
    void SetCurrentState(LobbyPlayerItemState state) { m_currentState = state; }
    void ChangeItemState(LobbyPlayerItemState state);

private:
    engine::Routine BackToNormal();

    LobbyPlayerItemState m_currentState = LobbyPlayerItemState::None;
    engine::RoutineHandle m_backToNormal;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu
