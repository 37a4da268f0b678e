/*
 * Turns Open and Close into animator parameters and passes the states that come back to the
 * registered listeners. Open and Close leave the stored window state alone; it changes when
 * OnWindowStateChanged is called.
 */
#include "menu/WindowBase.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

WindowBase::WindowBase()
    : m_activationHash(media::Animator::StringToHash("Activation")), m_mirrorHash(media::Animator::StringToHash("Mirror")) {}

WindowBase::~WindowBase() = default;

void WindowBase::Awake() {
    if (!_animator) _animator = GetGameObject()->GetComponent<media::Animator>();
}

void WindowBase::Open(bool mirror) {
    GetGameObject()->SetActive(true);
    // Covers a window whose Awake found no animator or has not run yet; Close has no such lookup
    // and does nothing without an animator.
    if (!_animator) _animator = GetGameObject()->GetComponent<media::Animator>();
    media::Animator* animator = _animator.Get();
    if (!animator) return;
    animator->SetBool(m_activationHash, true);
    animator->SetFloat(m_mirrorHash, mirror ? 1.0f : 0.0f);
}

void WindowBase::Close(bool mirror) {
    media::Animator* animator = _animator.Get();
    if (!animator || !animator->IsActiveAndEnabled()) return;
    animator->SetBool(m_activationHash, false);
    animator->SetFloat(m_mirrorHash, mirror ? 1.0f : 0.0f);
}

void WindowBase::OnWindowStateChanged(WindowStates targetWindowState) {
    // A listener may remove listeners or destroy the window: call the ones registered now.
    const std::vector<Listener> listeners = _onWindowStateChange;
    const engine::Ref<WindowBase> alive(this);
    for (const Listener& listener : listeners) {
        if (!alive) return;
        // The copy still holds listeners that an earlier callback removed, so each id is checked
        // against the current list. Listeners added during the round wait for the next state.
        const bool registered = std::any_of(_onWindowStateChange.begin(), _onWindowStateChange.end(),
                                            [&](const Listener& l) { return l.id == listener.id; });
        if (registered) listener.callback(this, targetWindowState);
    }
    if (alive) m_windowState = targetWindowState;
}

int WindowBase::RegisterWindowStateChange(StateListener listener) {
    // Ids start at 1, so 0 marks an empty callback, and unregistering 0 removes nothing.
    if (!listener) return 0;
    const int id = m_nextListenerId++;
    _onWindowStateChange.push_back(Listener{id, std::move(listener)});
    return id;
}

void WindowBase::UnRegisterWindowStateChange(int id) {
    std::erase_if(_onWindowStateChange, [id](const Listener& l) { return l.id == id; });
}
