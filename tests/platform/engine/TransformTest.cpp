/*
 * Pins down the conventions of Transform: axis directions, angle ranges, parenting, sibling order
 * and the queue of changed poses. Poses are set through one call and read back through others,
 * such as Euler angles in and Forward() and Up() out, so a sign or order mistake in either
 * direction shows. The hierarchy tests rely on SetParent having two modes, one keeping the world
 * pose and one keeping the local pose. The last test drains a queue held per world, so each step
 * there depends on what the earlier takes have already removed.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <glm/gtx/string_cast.hpp>

#include <vector>

using engine::GameObject;
using engine::Transform;

namespace {
constexpr float kEps = 1e-4f;

// Compares by distance, so one tolerance covers the three components together, and a failure
// prints both vectors in full.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(glm::distance(a, b), 0.0f, kEps) << glm::to_string(a) << " vs " << glm::to_string(b);
}
}  // namespace

WORLD_TEST(Transforms, EulerAxesFollowYUpZForward) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
        glm::vec3 up;
    };
    // The last row fixes the order of the axes. A pitch of -30 turns forward to (0, 0.5, 0.866),
    // and the yaw of 180 then flips z to give (0, 0.5, -0.866). Applying the yaw first would give
    // a y of -0.5 instead.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // yaw right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // positive pitch looks down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // roll
        {{-30, 180, 0}, {0, 0.5f, -0.8660254f}, {0, 0.8660254f, 0.5f}},
    };
    Transform* t = GameObject::Create("t")->GetTransform();
    for (const auto& c : cases) {
        // One transform serves all rows, so setting the angles must replace the earlier rotation
        // and not add to it.
        t->SetEulerAngles(c.euler);
        ExpectNear(t->Forward(), c.forward);
        ExpectNear(t->Up(), c.up);
    }
}

WORLD_TEST(Transforms, EulerReadBackIn0To360) {
    Transform* t = GameObject::Create("t")->GetTransform();
    const glm::vec3 cases[] = {{10, 20, 30}, {-10, -20, 0}, {350, 181, 5}, {0, 359, 0}};
    for (const auto& e : cases) {
        t->SetEulerAngles(e);
        const glm::vec3 back = t->EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whatever the angles read back as.
        Transform* u = GameObject::Create("u")->GetTransform();
        u->SetEulerAngles(back);
        // Forward and up together fix the whole rotation, as the third axis follows from them.
        ExpectNear(u->Forward(), t->Forward());
        ExpectNear(u->Up(), t->Up());
    }
    // Here the angles themselves are compared: negative ones come back with 360 added, -10 as 350
    // and -20 as 340.
    t->SetEulerAngles({-10, -20, 0});
    ExpectNear(t->EulerAngles(), {350, 340, 0});
}

WORLD_TEST(Transforms, HierarchyKeepsWorldPoseAndConvertsPoints) {
    GameObject* parent = GameObject::Create("parent");
    Transform* p = parent->GetTransform();
    p->SetPosition({10, 0, 0});
    p->SetEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});

    GameObject* child = GameObject::Create("child");
    Transform* c = child->GetTransform();
    // The child stands 4 along world z from the parent. A yaw of 90 turns the parent's local x to
    // world -z, so the offset is -4 on local x, and dividing by the scale of 2 gives the expected
    // local -2.
    c->SetPosition({10, 0, 4});
    c->SetParent(p);  // keeps its world position
    ExpectNear(c->Position(), {10, 0, 4});
    ExpectNear(c->LocalPosition(), {-2, 0, 0});
    // The point is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by the parent's 10, which
    // gives 12. The inverse has to undo these steps in the opposite order.
    ExpectNear(p->TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(p->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // A direction is turned but neither scaled nor moved, so its length stays 1 despite the
    // parent's scale of 2.
    ExpectNear(p->TransformDirection({0, 0, 1}), {1, 0, 0});

    // With false the local position is kept, so the old local (-2, 0, 0) becomes the world
    // position. The child is now a root beside its former parent, hence two roots.
    c->SetParent(nullptr, false);
    ExpectNear(c->Position(), {-2, 0, 0});
    EXPECT_EQ(World().Roots().size(), 2u);
}

WORLD_TEST(Transforms, SiblingOrderAndCycles) {
    Transform* root = GameObject::Create("root")->GetTransform();
    Transform* a = GameObject::Create("a", root)->GetTransform();
    Transform* b = GameObject::Create("b", root)->GetTransform();
    Transform* c = GameObject::Create("c", root)->GetTransform();
    // The order starts as a, b, c. It becomes c, a, b here, then c, b, a, and at last b, c, a, so
    // each check depends on the moves before it.
    c->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), c);
    a->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(2), a);
    b->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(b->GetSiblingIndex(), 0);

    // Accepting this would close a loop in the hierarchy. The call is refused: root stays without
    // a parent and an error is logged.
    root->SetParent(a);  // a is root's own child
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "descendant"));
}

WORLD_TEST(Transforms, LookAtFacesTarget) {
    Transform* t = GameObject::Create("t")->GetTransform();
    t->SetPosition({1, 1, 1});
    t->LookAt({1, 1, 5});
    ExpectNear(t->Forward(), {0, 0, 1});
    // The offset to the target is (3, 4, 0) with length 5, so forward becomes (0.6, 0.8, 0).
    t->LookAt({4, 5, 1});
    ExpectNear(t->Forward(), glm::normalize(glm::vec3(3, 4, 0)));
    // With x right, y up and z forward, right cross up gives forward. Comparing the y parts, 0.8
    // here, catches a mirrored set of axes.
    ExpectNear(glm::vec3(0, glm::cross(t->Right(), t->Up()).y, 0), glm::vec3(0, t->Forward().y, 0));
}

WORLD_TEST(Transforms, ReparentingUnderInactiveParentDeactivates) {
    GameObject* off = GameObject::Create("off", nullptr, false);
    GameObject* go = GameObject::Create("go");
    EXPECT_TRUE(go->ActiveInHierarchy());
    // The object's own flag is left alone. Only the state that takes the parents into account
    // turns false.
    go->GetTransform()->SetParent(off->GetTransform());
    EXPECT_FALSE(go->ActiveInHierarchy());
    EXPECT_TRUE(go->ActiveSelf());
}

// A transform with followers at or below it is queued once per change of its own pose or parent,
// follower counts move with a reparented subtree, and a removed transform leaves the queue.
WORLD_TEST(Transforms, ChangedPosesAreQueuedOnceForTheFollowedOnly) {
    engine::World& world = World();
    std::vector<engine::Transform*> changed;
    engine::Transform* root = world.CreateGameObject("Root")->GetTransform();
    engine::Transform* arm = world.CreateGameObject("Arm", root)->GetTransform();
    engine::Transform* hand = world.CreateGameObject("Hand", arm)->GetTransform();
    engine::Transform* loose = world.CreateGameObject("Loose")->GetTransform();
    hand->AddPoseFollower();
    // The count at root reaches through arm to hand, while arm has no follower of its own.
    EXPECT_EQ(root->PoseFollowersBelow(), 1);
    EXPECT_EQ(arm->PoseFollowersHere(), 0);

    // Two changes to root before a take must give one entry. Changing only the scale of hand
    // counts as a pose change as well, and arm stays out because its own pose was not touched.
    root->SetPosition({1, 0, 0});
    root->Rotate({0, 10, 0});
    hand->SetLocalScale(glm::vec3(2.0f));
    loose->SetPosition({5, 0, 0});  // nothing follows it
    engine::Transform::TakeChangedPoses(world, changed);
    EXPECT_EQ(changed, (std::vector<engine::Transform*>{root, hand}));
    // Taking empties the queue, and a take with nothing queued also clears what the list held from
    // the last one.
    engine::Transform::TakeChangedPoses(world, changed);
    EXPECT_TRUE(changed.empty());

    // The arm (with the hand) moves under the loose one: the counts go with it.
    const uint64_t version = engine::Transform::FollowedHierarchyVersion(world);
    arm->SetParent(loose);
    EXPECT_EQ(root->PoseFollowersBelow(), 0);
    EXPECT_EQ(loose->PoseFollowersBelow(), 1);
    EXPECT_GT(engine::Transform::FollowedHierarchyVersion(world), version);
    root->SetPosition({2, 0, 0});
    loose->SetPosition({6, 0, 0});
    engine::Transform::TakeChangedPoses(world, changed);
    // Changing its parent queued arm before loose moved, and arm comes first although loose is now
    // its parent: the list follows the order of change, not of depth. The move of root is missing
    // because nothing below it is followed any more.
    EXPECT_EQ(changed, (std::vector<engine::Transform*>{arm, loose}));

    loose->SetPosition({7, 0, 0});
    // The transform is destroyed while it waits in the queue. If its entry stayed, the next take
    // would hand out a pointer to a dead object.
    world.DestroyImmediate(loose->GetGameObject());
    engine::Transform::TakeChangedPoses(world, changed);
    EXPECT_TRUE(changed.empty());
}
