/*
 * Builds game objects, owns their components and children, and runs Awake, OnEnable and OnDisable
 * as objects turn active or inactive. An object is active only while it and all its ancestors have
 * m_activeSelf set; SetActive compares that state before and after the change and walks the
 * subtree only when it flips. Flags updated before each hook keep nested calls from running it
 * twice. Hooks can destroy what is being walked, so Ref handles are checked after them. Scripts
 * are also registered, queued for start and stopped through the world.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/HookGuard.h"
#include "platform/engine/Log.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent, bool active) {
    return World::Get().CreateGameObject(std::move(name), parent, active);
}

GameObject::GameObject(World& world, std::string name)
    : Object(std::move(name)), m_world(&world), m_kinds(&world.ComponentKindsTable()) {
    // The transform is set up by hand instead of through AttachComponent, so no hook runs on a
    // half-built object.
    auto transform = std::make_unique<Transform>();
    transform->m_gameObject = this;
    transform->m_typeId = detail::ComponentType<Transform>::kId;
    m_transform = transform.get();
    m_components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, then components, so nothing outlives what it points to.
    m_children.clear();
    while (!m_components.empty()) m_components.pop_back();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* go = this; go; go = go->m_parent) {
        if (!go->m_activeSelf) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == m_activeSelf) return;
    // Under an inactive parent both states are false, so only the flag is stored; the hooks wait
    // until the parent is activated.
    const bool was = ActiveInHierarchy();
    m_activeSelf = active;
    const bool now = ActiveInHierarchy();
    if (was && !now) {
        DeactivateTree();
    } else if (!was && now) {
        ActivateTree();
    }
}

void GameObject::SetLayer(int32_t layer) {
    if (layer < 0 || layer > 31) {
        LogError("Layer " + std::to_string(layer) + " is outside 0..31; '" + Name() + "' keeps layer " +
                 std::to_string(m_layer));
        return;
    }
    m_layer = layer;
}

bool GameObject::IsPersistent() const {
    const GameObject* root = this;
    while (root->m_parent) root = root->m_parent;
    // Only the root's flag decides; one set on a child has no effect while it has a parent.
    return root->m_persistent;
}

int32_t GameObject::SceneIndex() const {
    const GameObject* root = this;
    while (root->m_parent) root = root->m_parent;
    return root->m_persistent ? -1 : root->m_scene;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, Script* script) {
    Component* raw = component.get();
    raw->m_gameObject = this;
    // A component added during destruction takes on the mark and gets neither Awake nor OnEnable
    // here.
    if (m_destroying) raw->m_destroying = true;
    m_components.push_back(std::move(component));
    m_kinds->NoteAppeared(raw);
    if (script) m_world->RegisterScript(script);
    // On an inactive object Awake is put off until ActivateTree reaches the component.
    if (m_destroying || !ActiveInHierarchy()) return raw;

    Ref<Component> alive(raw);
    raw->m_awake = true;
    detail::GuardHook([&] { raw->Awake(); });
    // Awake may have destroyed or disabled the component or deactivated the object. It may also
    // have switched the object off and on, in which case ActivateTree has already called OnEnable.
    if (!alive || raw->m_destroying || !raw->m_enabled || !ActiveInHierarchy() || raw->m_onEnableCalled) return raw;
    raw->m_onEnableCalled = true;
    detail::GuardHook([&] { raw->OnEnable(); });
    if (alive && script) m_world->QueueStart(script);
    return raw;
}

void GameObject::ActivateTree() {
    Ref<GameObject> self(this);
    // Index loops: hooks may add components or children while we walk.
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        if (c->m_destroying) continue;
        m_kinds->NoteAppeared(c);
        Ref<Component> alive(c);
        if (!c->m_awake) {
            c->m_awake = true;
            detail::GuardHook([&] { c->Awake(); });
            if (!self) return;
            if (!alive) continue;
        }
        // Awake runs even for a disabled component, but OnEnable needs it enabled and the whole
        // chain still active.
        if (c->m_enabled && !c->m_onEnableCalled && !c->m_destroying && ActiveInHierarchy()) {
            c->m_onEnableCalled = true;
            detail::GuardHook([&] { c->OnEnable(); });
            if (!self) return;
            if (alive) {
                if (auto* script = detail::ComponentAs<Script>(c, *m_kinds)) m_world->QueueStart(script);
            }
        }
        // A hook switched this object or an ancestor off, so going on would enable components in
        // an inactive tree.
        if (!ActiveInHierarchy()) return;
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        GameObject* child = m_children[i].get();
        // A child with its own flag off stays inactive, and its whole subtree is skipped.
        if (child->m_activeSelf && !child->m_destroying) child->ActivateTree();
        if (!self || !ActiveInHierarchy()) return;
    }
}

void GameObject::DeactivateTree() {
    Ref<GameObject> self(this);
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        // Routines stop before OnDisable, and also for scripts that never had OnEnable.
        if (auto* script = detail::ComponentAs<Script>(c, *m_kinds)) m_world->Routines().StopAll(script);
        if (c->m_onEnableCalled) {
            // Cleared so the next activation calls OnEnable again; m_awake stays set, so Awake is
            // not repeated.
            c->m_onEnableCalled = false;
            detail::GuardHook([&] { c->OnDisable(); });
            if (!self) return;
        }
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        GameObject* child = m_children[i].get();
        if (child->m_activeSelf) child->DeactivateTree();
        if (!self) return;
    }
}

}  // namespace engine
