#pragma once
// Base of everything attached to a game object. Lifecycle hooks are virtual; only scripts
// (see Script.h) take part in the per-frame updates.
#include "platform/engine/Object.h"

#include <cstdint>
#include <string_view>

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return m_enabled; }
    // Turning a component off calls OnDisable, on again OnEnable (when its object is active).
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // True from Destroy on; a destroying component gets no more Start or updates.
    bool IsDestroying() const { return m_destroying; }
    bool CompareTag(std::string_view tag) const;
    // The number of the component's concrete type (see ComponentTypes.h), so that type tests need
    // no dynamic_cast; 0 while it is not attached.
    uint32_t TypeId() const { return m_typeId; }

    // Defined in GameObject.h: a source that calls these includes it, or a build that inlines
    // the other uses has no copy to link.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    Component();

    // Awake once, when the object is (or first becomes) active; OnEnable/OnDisable as it turns on and off;
    // OnDestroy at removal, for components that were awake.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* m_gameObject = nullptr;
    uint32_t m_typeId = 0;
    bool m_enabled = true;
    bool m_awake = false;
    bool m_onEnableCalled = false;  // between OnEnable and OnDisable
    bool m_destroying = false;
};

}  // namespace engine
