/*
 * On waking, a decal picks one visual variant at random and switches it on; later calls show or
 * hide the parent as a whole, which keeps that choice.
 */
#include "combat/DecalProfile.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

void DecalProfile::Awake() {
    if (!Transform) Transform = GetTransform();
    engine::Transform* parent = DecalParent.Get();
    if (parent == nullptr || parent->ChildCount() == 0) return;
    // The last variant is never chosen, unless it is the only one.
    const int count = parent->ChildCount();
    m_variant = count == 1 ? 0 : engine::World::Get().GetRandom().Range(0, count - 1);
    // The siblings are not switched off, so a single variant shows only if they start inactive.
    parent->GetChild(m_variant)->GetGameObject()->SetActive(true);
}

void DecalProfile::ChangeDecalActivation(bool isActive) {
    if (engine::Transform* parent = DecalParent.Get()) parent->GetGameObject()->SetActive(isActive);
}
