// The impact-effect pool and the small self-managing components.
#include "core/AutoDestroy.h"
#include "core/DetachChildrenAndDestroy.h"
#include "core/ObjectPooler.h"
#include "core/PoolObject.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <vector>

namespace {

// Builds a ready pooler with one prefab registered. The object is created inactive so that the
// prefab name and pool size are in place before SetActive(true) lets the component run; activating
// it first would start it with unset fields. The position is away from the origin so that a test
// can see whether the copies took it over.
ObjectPooler* MakePooler(engine::World& world, int32_t size) {
    world.GetPrefabs().Register("ConcreteHit", [](engine::GameObject& root) { root.AddComponent<PoolObject>(); });
    engine::GameObject* object = engine::GameObject::Create("Pooler", nullptr, false);
    object->GetTransform()->SetPosition({1, 2, 3});
    auto* pooler = object->AddComponent<ObjectPooler>();
    pooler->concreteParticles = "ConcreteHit";
    pooler->maxConcrete = size;
    object->SetActive(true);
    return pooler;
}

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

}  // namespace

WORLD_TEST(ObjectPooler, HandsOutHiddenCopiesFirstThenTheActiveOnesInTurn) {
    ObjectPooler* pooler = MakePooler(World(), 3);
    EXPECT_EQ(ObjectPooler::instance().Get(), pooler);
    // The instance is there straight after activation, but the pool is inspected only after one
    // frame has passed.
    StepFrames(1);
    engine::GameObject* parent = World().Find("PoolObjectParent");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->GetTransform()->ChildCount(), 3);
    std::vector<engine::GameObject*> pool;
    // Raw pointers are taken from the pool's references so that the order of the copies can be
    // compared by address.
    for (const auto& ref : pooler->concretePool) pool.push_back(ref.Get());
    for (engine::GameObject* copy : pool) {
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->GetTransform()->Parent(), parent->GetTransform());
        EXPECT_TRUE(Near(copy->GetTransform()->Position(), {1, 2, 3}));
    }

    // Just the concrete effect was set up, so asking for another type gives null and not a
    // concrete copy as a substitute.
    EXPECT_EQ(pooler->GetPooledObject(PoolObjectType::METAL), nullptr);
    EXPECT_EQ(pooler->GetPooledObject(PoolObjectType::CONCRETE), pool[0]);
    // Handing out a copy does not show it. The caller has to activate it, and until then the same
    // copy is offered again.
    EXPECT_EQ(pooler->GetPooledObject(PoolObjectType::CONCRETE), pool[0]) << "still hidden";
    pool[0]->SetActive(true);
    EXPECT_EQ(pooler->GetPooledObject(PoolObjectType::CONCRETE), pool[1]);
    pool[1]->SetActive(true);
    pool[2]->SetActive(true);
    EXPECT_EQ(pooler->GetPooledObject(PoolObjectType::METAL), nullptr) << "even when none is free";

    std::vector<engine::GameObject*> handed;
    // With all three copies showing, four requests go 0, 1, 2 and back to 0, so a copy in use is
    // reused and null is not returned.
    for (int n = 0; n < 4; ++n) handed.push_back(pooler->GetPooledObject(PoolObjectType::CONCRETE));
    EXPECT_EQ(handed, (std::vector<engine::GameObject*>{pool[0], pool[1], pool[2], pool[0]}));
    // A hidden copy comes before the turn: the next in turn would be pool[1], yet pool[2] is
    // handed out. Once it shows again the answer is pool[0] and not pool[1], so serving a hidden
    // copy also resets the turn.
    pool[2]->SetActive(false);
    EXPECT_EQ(pooler->GetPooledObject(PoolObjectType::CONCRETE), pool[2]);
    pool[2]->SetActive(true);
    EXPECT_EQ(pooler->GetPooledObject(PoolObjectType::CONCRETE), pool[0]) << "the turn starts again";

    // A pooled copy that was destroyed is never handed out.
    engine::Destroy(pool[1]);
    pool[0]->SetActive(false);
    StepFrames(1);
    pool[0]->SetActive(true);
    // Three requests outnumber the two copies left. From here pool[1] is just an address to
    // compare with and must not be dereferenced.
    for (int n = 0; n < 3; ++n) EXPECT_NE(pooler->GetPooledObject(PoolObjectType::CONCRETE), pool[1]);
}

// A size of 0 has neither a hidden copy nor a turn to take, so the request must end in null.
WORLD_TEST(ObjectPooler, AnEmptyPoolHandsOutNothing) {
    ObjectPooler* pooler = MakePooler(World(), 0);
    StepFrames(1);
    EXPECT_TRUE(pooler->concretePool.empty());
    EXPECT_EQ(pooler->GetPooledObject(PoolObjectType::CONCRETE), nullptr);
}

// The countdown belongs to one showing and does not carry over. The second showing begins 0.7 s
// in, so with a lifetime of 1 s the effect is still up at 0.6 s of it and gone by 1.1 s.
WORLD_TEST(PoolObject, HidesItselfALifetimeAfterEachShowing) {
    engine::GameObject* effect = engine::GameObject::Create("Effect");
    auto* pooled = effect->AddComponent<PoolObject>();
    pooled->lifetime = 1.0f;
    StepSeconds(0.5f);
    effect->SetActive(false);  // hidden early: the old countdown is dropped
    StepSeconds(0.2f);
    effect->SetActive(true);
    StepSeconds(0.6f);
    EXPECT_TRUE(effect->ActiveSelf()) << "1.3 s after the first showing, 0.6 s after the second";
    StepSeconds(0.5f);
    EXPECT_FALSE(effect->ActiveSelf());

    // Switching the component off also drops the countdown.
    effect->SetActive(true);
    // Half of the 1 s lifetime has run when the component is disabled. A countdown still alive
    // would end within the following second and hide the effect.
    StepSeconds(0.5f);
    pooled->SetEnabled(false);
    StepSeconds(1.0f);
    EXPECT_TRUE(effect->ActiveSelf());
}

// 0.5 less two steps of 0.25 is exactly 0 in floating point, which does not yet destroy the
// object. The third step takes the time below 0.
WORLD_TEST(AutoDestroy, DestroysOnlyOnceTheTimeIsPast) {
    engine::GameObject* object = engine::GameObject::Create("Temporary");
    object->AddComponent<AutoDestroy>()->time = 0.5f;
    // The Ref turns false once the object is destroyed, which the raw pointer cannot show.
    const engine::Ref<engine::GameObject> ref(object);
    StepFrames(2, 0.25f);
    EXPECT_TRUE(ref) << "exactly 0 left";
    StepFrames(1, 0.25f);
    EXPECT_FALSE(ref);
}

WORLD_TEST(DetachChildrenAndDestroy, ChildrenMoveUpAndKeepTheirPlaces) {
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    holder->GetTransform()->SetPosition({10, 0, 0});
    // Created inactive so that both children are attached before the component gets to run.
    engine::GameObject* group = engine::GameObject::Create("Group", holder->GetTransform(), false);
    group->GetTransform()->SetLocalPosition({1, 0, 0});
    group->AddComponent<DetachChildrenAndDestroy>();
    engine::GameObject* a = engine::GameObject::Create("A", group->GetTransform());
    engine::GameObject* b = engine::GameObject::Create("B", group->GetTransform());
    b->GetTransform()->SetLocalPosition({0, 5, 0});
    const engine::Ref<engine::GameObject> groupRef(group);
    group->SetActive(true);
    StepFrames(1);
    EXPECT_FALSE(groupRef);
    EXPECT_EQ(a->GetTransform()->Parent(), holder->GetTransform());
    EXPECT_EQ(b->GetTransform()->Parent(), holder->GetTransform());
    // World positions must survive the change of parent: 10 + 1 gives x = 11 for both children,
    // and B keeps its own 5 in y.
    EXPECT_TRUE(Near(a->GetTransform()->Position(), {11, 0, 0}));
    EXPECT_TRUE(Near(b->GetTransform()->Position(), {11, 5, 0}));

    // A group without a parent has nowhere to move its child, so the child becomes a root object
    // and can still be found in the world.
    engine::GameObject* rootGroup = engine::GameObject::Create("RootGroup", nullptr, false);
    rootGroup->AddComponent<DetachChildrenAndDestroy>();
    engine::GameObject* c = engine::GameObject::Create("C", rootGroup->GetTransform());
    rootGroup->SetActive(true);
    StepFrames(1);
    EXPECT_EQ(c->GetTransform()->Parent(), nullptr);
    EXPECT_EQ(World().Find("C"), c);
}
