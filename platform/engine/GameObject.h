#pragma once
// A named node of the scene: an active flag, a tag, a layer, a transform, components and children.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace physics {
class Collider;
}

namespace engine {

class Script;
class World;

class GameObject final : public Object {
public:
    // Creates an object in the world of the calling thread (see World::CreateGameObject).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr, bool active = true);
    ~GameObject() override;

    World& GetWorld() const { return *m_world; }
    Transform* GetTransform() const { return m_transform; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int32_t Layer() const { return m_layer; }
    void SetLayer(int32_t layer);

    bool IsDestroying() const { return m_destroying; }
    bool IsPersistent() const;
    // Build index of the scene the object belongs to; -1 for persistent objects.
    int32_t SceneIndex() const;

    // Adds a component; constructor arguments let a builder set fields before Awake.
    // On an active object Awake and OnEnable run inside this call.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its children depth first; inactive children only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    size_t ComponentCount() const { return m_components.size(); }
    Component* ComponentAt(size_t index) const { return m_components[index].get(); }

private:
    friend class World;
    friend class Transform;
    friend class Component;

    GameObject(World& world, std::string name);
    Component* AttachComponent(std::unique_ptr<Component> component, Script* script);
    void ActivateTree();    // Awake/OnEnable where the tree became active
    void DeactivateTree();  // OnDisable and stop routines where it went inactive
    // Visits matching components depth first until f returns false; false if it stopped early.
    template <class T, class F>
    bool ForEachInChildren(bool includeInactive, F& f) const;

    World* m_world;
    detail::ComponentKinds* m_kinds;  // the world's, read by the type tests of the lookups
    Transform* m_transform = nullptr;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::string m_tag = "Untagged";
    int32_t m_layer = 0;
    int32_t m_scene = -1;
    bool m_activeSelf = true;
    bool m_persistent = false;
    bool m_destroying = false;
};

// ---------------------------------------------------------------------------------------------

namespace detail {
// A hook the type doesn't declare resolves to Script's own; one it hides from us counts as overridden.
#define TORVEX_OVERRIDES_HOOK(Hook)                                                  \
    template <class T>                                                               \
    constexpr bool kOverrides##Hook = [] {                                           \
        if constexpr (requires { &T::Hook; })                                        \
            return !std::is_same_v<decltype(&T::Hook), void (Script::*)()>;          \
        else                                                                         \
            return true;                                                             \
    }();
TORVEX_OVERRIDES_HOOK(Update)
TORVEX_OVERRIDES_HOOK(FixedUpdate)
TORVEX_OVERRIDES_HOOK(LateUpdate)
#undef TORVEX_OVERRIDES_HOOK
void MarkScriptHooks(Script* script, bool fixedUpdate, bool update, bool lateUpdate);
// The same for the trigger hooks, which take the other collider.
#define TORVEX_OVERRIDES_TRIGGER_HOOK(Hook)                                                    \
    template <class T>                                                                         \
    constexpr bool kOverrides##Hook = [] {                                                     \
        if constexpr (requires { &T::Hook; })                                                  \
            return !std::is_same_v<decltype(&T::Hook), void (Script::*)(physics::Collider*)>;  \
        else                                                                                   \
            return true;                                                                       \
    }();
TORVEX_OVERRIDES_TRIGGER_HOOK(OnTriggerEnter)
TORVEX_OVERRIDES_TRIGGER_HOOK(OnTriggerStay)
TORVEX_OVERRIDES_TRIGGER_HOOK(OnTriggerExit)
#undef TORVEX_OVERRIDES_TRIGGER_HOOK
void MarkTriggerHooks(Script* script, bool enter, bool stay, bool exit);
}  // namespace detail

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
    static_assert(!std::is_same_v<T, Transform>, "every game object already has its transform");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    raw->m_typeId = detail::ComponentType<T>::kId;
    Script* script = nullptr;
    if constexpr (std::is_base_of_v<Script, T>) {
        script = raw;
        detail::MarkScriptHooks(script, detail::kOverridesFixedUpdate<T>, detail::kOverridesUpdate<T>,
                                detail::kOverridesLateUpdate<T>);
        detail::MarkTriggerHooks(script, detail::kOverridesOnTriggerEnter<T>, detail::kOverridesOnTriggerStay<T>,
                                 detail::kOverridesOnTriggerExit<T>);
    }
    AttachComponent(std::move(component), script);
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components) {
        if (auto* t = detail::ComponentAs<T>(c.get(), *m_kinds)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components) {
        if (auto* t = detail::ComponentAs<T>(c.get(), *m_kinds)) out.push_back(t);
    }
    return out;
}

template <class T, class F>
bool GameObject::ForEachInChildren(bool includeInactive, F& f) const {
    if (!includeInactive && !ActiveInHierarchy()) return true;
    for (const auto& c : m_components) {
        if (auto* t = detail::ComponentAs<T>(c.get(), *m_kinds)) {
            if (!f(t)) return false;
        }
    }
    for (const auto& child : m_children) {
        if (!child->ForEachInChildren<T>(includeInactive, f)) return false;
    }
    return true;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    auto take = [&](T* t) {
        found = t;
        return false;
    };
    ForEachInChildren<T>(includeInactive, take);
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto add = [&](T* t) {
        out.push_back(t);
        return true;
    };
    ForEachInChildren<T>(includeInactive, add);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->m_parent) {
        if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}

}  // namespace engine
