/*
 * Fills a fixed pool of inactive copies at start and hands them out later without instantiating
 * more. GetPooledObject prefers an inactive copy and otherwise reuses active ones in rotation. The
 * caller must activate what it gets, since a copy left inactive is handed out again by the next
 * call.
 */
#include "core/ObjectPooler.h"

#include "platform/engine/World.h"

ObjectPooler::ObjectPooler() = default;
ObjectPooler::~ObjectPooler() = default;

engine::Ref<ObjectPooler>& ObjectPooler::instance() { return engine::WorldLocal<State>::Get().instance; }

void ObjectPooler::Awake() { instance() = this; }

void ObjectPooler::Start() {
    engine::World& world = GetWorld();
    pooledObjectParent = world.CreateGameObject("PoolObjectParent")->GetTransform();
    concretePool.clear();
    const engine::Transform* own = GetTransform();
    for (int32_t n = 0; n < maxConcrete; ++n) {
        engine::GameObject* copy =
            world.Instantiate(concreteParticles, own->Position(), own->Rotation(), pooledObjectParent.Get());
        // Ends the fill early, so the pool can be shorter than maxConcrete; GetPooledObject goes
        // by its real size.
        if (!copy) return;  // the engine has logged the missing prefab
        copy->SetActive(false);
        concretePool.emplace_back(copy);
    }
}

engine::GameObject* ObjectPooler::GetPooledObject(PoolObjectType type) {
    if (type != PoolObjectType::CONCRETE) return nullptr;
    const auto size = static_cast<int32_t>(concretePool.size());
    for (i = 0; i < size; ++i) {
        engine::GameObject* pooled = concretePool[static_cast<size_t>(i)].Get();
        if (pooled && !pooled->ActiveInHierarchy()) {
            loopIndex = -1;
            return pooled;
        }
    }
    if (size == 0) return nullptr;
    // With three copies, all active, successive calls give 0, 1, 2, 0; finding an inactive copy
    // resets loopIndex to -1, so the next rotation starts at 0.
    loopIndex = loopIndex + 1 < size ? loopIndex + 1 : 0;
    return concretePool[static_cast<size_t>(loopIndex)].Get();
}
