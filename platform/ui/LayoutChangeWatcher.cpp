/*
 * Compares a widget's parent, visibility and ordered child ids with those kept from the previous
 * poll, then keeps the new ones, so a change is reported once.
 */
#include "platform/ui/LayoutChangeWatcher.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace ui {

bool LayoutChangeWatcher::Poll(const engine::GameObject& object) {
    const engine::Transform* transform = object.GetTransform();
    const engine::Transform* parent = transform->Parent();
    const bool visible = object.ActiveInHierarchy();
    // A differing count settles it, which also keeps the index into m_children below in range.
    bool childrenChanged = static_cast<size_t>(transform->ChildCount()) != m_children.size();
    for (int i = 0; !childrenChanged && i < transform->ChildCount(); ++i)
        childrenChanged = transform->GetChild(i)->GetGameObject()->GetInstanceID() != m_children[static_cast<size_t>(i)];
    if (childrenChanged) {
        m_children.clear();
        for (int i = 0; i < transform->ChildCount(); ++i) m_children.push_back(transform->GetChild(i)->GetGameObject()->GetInstanceID());
    }
    // The first poll returns false whatever it found.
    const bool changed = m_seen && (childrenChanged || parent != m_parent || visible != m_visible);
    m_seen = true;
    m_parent = parent;
    m_visible = visible;
    return changed;
}

}  // namespace ui
