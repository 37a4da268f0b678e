/*
 * On start, lists the direct children, hands each to the object's own parent in list order, then
 * destroys the emptied object; deeper descendants stay under their own parents.
 */
#include "core/DetachChildrenAndDestroy.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

#include <vector>

DetachChildrenAndDestroy::DetachChildrenAndDestroy() = default;
DetachChildrenAndDestroy::~DetachChildrenAndDestroy() = default;

void DetachChildrenAndDestroy::Start() {
    engine::Transform* own = GetTransform();
    engine::Transform* parent = own->Parent();
    // Collected first: re-parenting changes the child list being walked.
    std::vector<engine::Transform*> children;
    for (int index = 0; index < own->ChildCount(); ++index) children.push_back(own->GetChild(index));
    for (engine::Transform* child : children) child->SetParent(parent, true);
    // Comes after the moves, so that no child is still attached and destroyed along with the
    // object.
    engine::Destroy(GetGameObject());
}
