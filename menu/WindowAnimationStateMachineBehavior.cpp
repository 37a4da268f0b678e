/*
 * Builds the open and close state machine of a menu window and reports its progress to the
 * WindowBase on the same object. AddWindowAnimation sets up the states and transitions, and the
 * behaviours it attaches call OnWindowStateChanged as their states are entered.
 */
#include "menu/WindowAnimationStateMachineBehavior.h"

#include "menu/WindowBase.h"
#include "platform/engine/GameObject.h"

namespace UIWindowHandler {

void WindowAnimationStateMachineBehavior::OnStateEnter(media::Animator& animator, int32_t /*stateHash*/) {
    // Looked up again on each entry as long as no window has been found.
    if (!_windowBase) _windowBase = animator.GetGameObject()->GetComponent<WindowBase>();
    if (WindowBase* window = _windowBase.Get()) window->OnWindowStateChanged(WindowState);
}

media::Animator* WindowAnimationStateMachineBehavior::AddWindowAnimation(engine::GameObject& window, float openSeconds,
                                                                         float closeSeconds) {
    auto* animator = window.GetComponent<media::Animator>();
    if (!animator) animator = window.AddComponent<media::Animator>();
    using Mode = media::Animator::Condition::Mode;
    // WindowBase hashes the same name for its SetBool calls; a different spelling here would cut
    // Open and Close off from these transitions.
    const int32_t activation = media::Animator::StringToHash("Activation");
    const std::vector<media::Animator::Condition> opening{{activation, Mode::If, 0.0f}};
    const std::vector<media::Animator::Condition> closing{{activation, Mode::IfNot, 0.0f}};
    animator->AddState("Entry", 0.0f);
    animator->AddState("Openning", openSeconds);
    animator->AddState("Opened", 0.0f);
    animator->AddState("Closing", closeSeconds);
    animator->AddState("Closed", 0.0f);
    animator->AddTransition("Entry", "Openning", opening);
    animator->AddTransition("Openning", "Opened", {}, true);
    // Together with the transition from Closing back to Openning, this lets a window turn round
    // midway, so one closed while opening can reach Closing without having reported Opened.
    animator->AddTransition("Openning", "Closing", closing);
    animator->AddTransition("Opened", "Closing", closing);
    animator->AddTransition("Closing", "Closed", {}, true);
    animator->AddTransition("Closing", "Openning", opening);
    animator->AddTransition("Closed", "Openning", opening);
    // One instance per state, because each carries the WindowState it reports. Entry gets none.
    animator->AddStateBehaviour("Openning", std::make_shared<WindowAnimationStateMachineBehavior>(WindowStates::Openning));
    animator->AddStateBehaviour("Opened", std::make_shared<WindowAnimationStateMachineBehavior>(WindowStates::Opened));
    animator->AddStateBehaviour("Closing", std::make_shared<WindowAnimationStateMachineBehavior>(WindowStates::Closing));
    animator->AddStateBehaviour("Closed", std::make_shared<WindowAnimationStateMachineBehavior>(WindowStates::Closed));
    return animator;
}

}  // namespace UIWindowHandler
