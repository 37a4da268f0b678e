/*
 * Each enable starts a new hide timer and each disable cancels it, so a timer from an earlier
 * showing cannot hide the object too soon.
 */
#include "core/PoolObject.h"

#include "platform/engine/GameObject.h"

PoolObject::PoolObject() = default;
PoolObject::~PoolObject() = default;

void PoolObject::OnEnable() {
    m_hide = InvokeAfter(lifetime, [this] { Hide(); });
}

void PoolObject::OnDisable() {
    StopRoutine(m_hide);
    m_hide = {};
}

void PoolObject::Hide() { GetGameObject()->SetActive(false); }
