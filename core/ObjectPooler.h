#pragma once
// A pool of hidden copies of the concrete impact effect, made when the pooler starts.
#include "core/PoolObjectType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorldLocal.h"

#include <cstdint>
#include <string>
#include <vector>

class ObjectPooler : public engine::Script {
public:
    ObjectPooler();
    ~ObjectPooler() override;

    // The pooler created last in this world.
    static engine::Ref<ObjectPooler>& instance();

    std::string concreteParticles;  // the effect's prefab; set in the scene
    int32_t maxConcrete = 0;        // set in the scene
    std::vector<engine::Ref<engine::GameObject>> concretePool;
    engine::Ref<engine::Transform> pooledObjectParent;
    int32_t loopIndex = -1;
    int32_t i = 0;

    void Start() override;
    // A hidden pooled object of the type, else the active ones in pool order, round and round;
    // nullptr for any type but CONCRETE or an empty pool.
    engine::GameObject* GetPooledObject(PoolObjectType type);

protected:
    void Awake() override;

private:
    struct State {
        engine::Ref<ObjectPooler> instance;
    };
};
