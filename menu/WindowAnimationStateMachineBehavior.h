#pragma once
// The animator state behaviour of a window animation: entering its state reports that state to
// the window on the animator's object (found the first time, then kept).
#include <memory>

#include "core/events/WindowStates.h"
#include "platform/engine/Object.h"
#include "platform/media/Animator.h"

class WindowBase;
namespace engine {
class GameObject;
}

namespace UIWindowHandler {

class WindowAnimationStateMachineBehavior final : public media::StateMachineBehaviour {
public:
    explicit WindowAnimationStateMachineBehavior(WindowStates state) : WindowState(state) {}

    void OnStateEnter(media::Animator& animator, int32_t stateHash) override;

    WindowStates WindowState;

    // Authors the window animation on the object's animator (added when missing): an entry state
    // that reports nothing; "Activation" true leads through Openning to Opened, false through
    // Closing to Closed, each state reporting itself; "Mirror" picks the mirrored motion, which
    // takes as long. Returns the animator.
    static media::Animator* AddWindowAnimation(engine::GameObject& window, float openSeconds = 0.25f,
                                               float closeSeconds = 0.25f);

private:
    engine::Ref<WindowBase> _windowBase;
};

}  // namespace UIWindowHandler
