// Type tests of the component lookups (they answer as dynamic_cast would, for every kind of type
// relation) and the remembered scan of TypeLookup.
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Component;
using engine::GameObject;
using engine::Script;

class Marker {
public:
    virtual ~Marker() = default;
};
class Base : public Script {};
class Middle : public Base {};
class Leaf final : public Middle {};
class Other final : public Component {};
// A component that is also an interface beside Component.
class Marked : public Base, public Marker {};

// Each object holds one component of a type; the question is what each lookup type finds.
template <class T>
std::vector<bool> Finds(const std::vector<GameObject*>& objects) {
    std::vector<bool> out;
    for (GameObject* go : objects) {
        T* found = go->GetComponent<T>();
        T* expected = nullptr;
        for (size_t i = 0; i < go->ComponentCount() && !expected; ++i) expected = dynamic_cast<T*>(go->ComponentAt(i));
        EXPECT_EQ(found, expected) << go->Name();
        out.push_back(found != nullptr && found == dynamic_cast<T*>(go->ComponentAt(1)));
    }
    return out;
}

}  // namespace

WORLD_TEST(ComponentLookup, TypeTestsAnswerAsDynamicCast) {
    std::vector<GameObject*> objects;
    const auto add = [&](auto* component) { objects.push_back(component->GetGameObject()); };
    add(GameObject::Create("base")->AddComponent<Base>());
    add(GameObject::Create("middle")->AddComponent<Middle>());
    add(GameObject::Create("leaf")->AddComponent<Leaf>());
    add(GameObject::Create("other")->AddComponent<Other>());
    add(GameObject::Create("marked")->AddComponent<Marked>());
    // Twice over, so answers the world learnt on the first pass are read on the second.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        //                                         base   middle leaf   other  marked
        EXPECT_EQ(Finds<Base>(objects), (std::vector<bool>{true, true, true, false, true}));
        EXPECT_EQ(Finds<Middle>(objects), (std::vector<bool>{false, true, true, false, false}));
        EXPECT_EQ(Finds<Leaf>(objects), (std::vector<bool>{false, false, true, false, false}));
        EXPECT_EQ(Finds<Other>(objects), (std::vector<bool>{false, false, false, true, false}));
        EXPECT_EQ(Finds<Script>(objects), (std::vector<bool>{true, true, true, false, true}));
        EXPECT_EQ(Finds<Component>(objects), (std::vector<bool>(5, false)));  // the transform comes first
        EXPECT_EQ(Finds<Marker>(objects), (std::vector<bool>{false, false, false, false, true}));
    }
    // The interface's pointer is the interface part, not the component's.
    Marked* marked = objects[4]->GetComponent<Marked>();
    EXPECT_EQ(objects[4]->GetComponent<Marker>(), static_cast<Marker*>(marked));

    // Several components: the first that is one, in order, and all of them.
    GameObject* mixed = GameObject::Create("mixed");
    Other* other = mixed->AddComponent<Other>();
    Leaf* leaf = mixed->AddComponent<Leaf>();
    Middle* middle = mixed->AddComponent<Middle>();
    EXPECT_EQ(mixed->GetComponent<Middle>(), leaf);
    EXPECT_EQ(mixed->GetComponents<Middle>(), (std::vector<Middle*>{leaf, middle}));
    EXPECT_EQ(mixed->GetComponent<Other>(), other);
    EXPECT_EQ(mixed->GetComponent<engine::Transform>(), mixed->GetTransform());
    GameObject* child = GameObject::Create("child", mixed->GetTransform());
    EXPECT_EQ(child->GetComponentInParent<Base>(), leaf);
    EXPECT_EQ(World().FindObjectsOfType<Leaf>().size(), 2u);
}

WORLD_TEST(ComponentLookup, ARememberedMissFindsWhatAppearsLater) {
    engine::TypeLookup<Leaf> lookup;
    for (int i = 0; i < 20; ++i) GameObject::Create("filler")->AddComponent<Base>();
    EXPECT_EQ(lookup.Find(World()), nullptr);
    EXPECT_EQ(lookup.Find(World()), nullptr);  // remembered

    // Added on an active object: found at once.
    GameObject* first = GameObject::Create("first");
    Leaf* added = first->AddComponent<Leaf>();
    EXPECT_EQ(lookup.Find(World()), added);

    // Gone: the next lookup scans again, and misses again.
    engine::DestroyImmediate(first);
    EXPECT_EQ(lookup.Find(World()), nullptr);

    // Under an inactive parent it is not found; it is once the parent is made active, or once it
    // is moved under an active one.
    GameObject* hidden = GameObject::Create("hidden", nullptr, false);
    Leaf* inside = GameObject::Create("inside", hidden->GetTransform())->AddComponent<Leaf>();
    EXPECT_EQ(lookup.Find(World()), nullptr);
    hidden->SetActive(true);
    EXPECT_EQ(lookup.Find(World()), inside);

    hidden->SetActive(false);
    lookup.Forget(inside);
    EXPECT_EQ(lookup.Find(World()), nullptr);
    inside->GetTransform()->SetParent(nullptr);
    EXPECT_EQ(lookup.Find(World()), inside);

    // Two of them: when the one found goes, the other is found.
    Leaf* second = GameObject::Create("second")->AddComponent<Leaf>();
    engine::DestroyImmediate(inside->GetGameObject());
    EXPECT_EQ(lookup.Find(World()), second);

    // A type derived from the one looked up counts as it.
    engine::TypeLookup<Middle> middles;
    engine::DestroyImmediate(second->GetGameObject());
    EXPECT_EQ(middles.Find(World()), nullptr);
    GameObject::Create("base")->AddComponent<Base>();
    EXPECT_EQ(middles.Find(World()), nullptr);
    Leaf* derived = GameObject::Create("derived")->AddComponent<Leaf>();
    EXPECT_EQ(middles.Find(World()), derived);
}
