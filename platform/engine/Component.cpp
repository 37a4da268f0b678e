/*
 * Reads most answers off the owning game object, and pairs OnEnable with OnDisable as the
 * component's own flag changes.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/HookGuard.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"

namespace engine {

Component::Component() : Object("Component") {}
Component::~Component() = default;

Transform* Component::GetTransform() const { return m_gameObject->GetTransform(); }
World& Component::GetWorld() const { return m_gameObject->GetWorld(); }

bool Component::IsActiveAndEnabled() const {
    return m_enabled && !m_destroying && m_gameObject->ActiveInHierarchy();
}

bool Component::CompareTag(std::string_view tag) const { return m_gameObject->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // The flag is stored by now, so a component that is not awake or sits on an inactive object
    // changes state without a hook.
    if (m_destroying || !m_awake || !m_gameObject->ActiveInHierarchy()) return;
    if (enabled && !m_onEnableCalled) {
        // Set before the hook runs, so a SetEnabled(false) made inside OnEnable still gets its
        // OnDisable.
        m_onEnableCalled = true;
        detail::GuardHook([&] { OnEnable(); });
        if (auto* script = dynamic_cast<Script*>(this)) GetWorld().QueueStart(script);
    } else if (!enabled && m_onEnableCalled) {
        m_onEnableCalled = false;
        detail::GuardHook([&] { OnDisable(); });
    }
}

}  // namespace engine
