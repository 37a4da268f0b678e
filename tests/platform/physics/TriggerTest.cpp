/*
 * Checks when trigger hooks are called, on which objects and in what order. Scripts write a line
 * for each hook they record into a journal owned by the fixture; a test moves or changes objects,
 * runs whole steps, then takes the journal and compares it with the lines expected, so an extra
 * event fails it as surely as a missing one. Taking empties the journal, so a check covers just
 * the steps since the last one. Some tests also read how many contact tests the last step ran, to
 * see which pairs were skipped.
 */
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using physics::BoxCollider;
using physics::Collider;

namespace {

// One frame is one fixed step, so each line below belongs to a known step.
constexpr float kStep = 0.02f;

using Journal = std::vector<std::string>;

// Writes "<own object>: <hook> <other object>" for each trigger hook, and the frame hooks when asked.
class TriggerLog : public engine::Script {
public:
    // The journal is borrowed, so it has to outlive the script that writes to it.
    TriggerLog(Journal* journal, bool frameHooks = false) : m_journal(journal), m_frameHooks(frameHooks) {}
    void FixedUpdate() override {
        if (m_frameHooks) m_journal->push_back(GetGameObject()->Name() + ": FixedUpdate");
    }
    void Update() override {
        if (m_frameHooks) m_journal->push_back(GetGameObject()->Name() + ": Update");
    }
    void OnTriggerEnter(Collider* other) override { Write("enter", other); }
    void OnTriggerStay(Collider* other) override { Write("stay", other); }
    void OnTriggerExit(Collider* other) override { Write("exit", other); }

private:
    void Write(const char* hook, Collider* other) {
        // A null collider is written as "null", so it shows up as a wrong line in the comparison.
        m_journal->push_back(GetGameObject()->Name() + ": " + hook + " " + (other ? other->GetGameObject()->Name() : "null"));
    }
    Journal* m_journal;
    bool m_frameHooks;
};

class Triggers : public torvex::test::WorldFixture {
protected:
    // The box keeps its default size of 1 m, so along one axis two of them overlap when their
    // centres are less than 1 m apart: 0.5 is inside, 1 only touches, 5 is well clear. Pass false
    // for logged when a test adds its own listener or wants none.
    engine::GameObject* Box(const std::string& name, const glm::vec3& position, bool trigger, bool logged = true) {
        engine::GameObject* go = World().CreateGameObject(name);
        go->GetTransform()->SetPosition(position);
        go->AddComponent<BoxCollider>()->SetIsTrigger(trigger);
        if (logged) go->AddComponent<TriggerLog>(&journal);
        return go;
    }
    // The lines written since the last call.
    Journal Take() {
        Journal out;
        // Swapping with an empty journal hands the lines over and clears the member in one go; the
        // scripts' pointers to it stay valid.
        out.swap(journal);
        return out;
    }
    void Step(int steps = 1) { StepFrames(steps, kStep); }

    Journal journal;
};

}  // namespace

// The step that finds the overlap sends an enter and no stay, later steps send one stay each, and
// the step that finds it gone sends an exit and no stay. Within a step the trigger's object hears
// before the other one.
WORLD_TEST_F(Triggers, EnterStayExitReachBothObjectsInOrder) {
    Box("Zone", {0, 0, 0}, true);
    engine::GameObject* mover = Box("Mover", {5, 0, 0}, false);
    Step();
    EXPECT_TRUE(Take().empty());

    mover->GetTransform()->SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Journal{"Zone: enter Mover", "Mover: enter Zone"}));
    Step(2);
    EXPECT_EQ(Take(), (Journal{"Zone: stay Mover", "Mover: stay Zone", "Zone: stay Mover", "Mover: stay Zone"}));
    mover->GetTransform()->SetPosition({5, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Journal{"Zone: exit Mover", "Mover: exit Zone"}));
    Step();
    EXPECT_TRUE(Take().empty());
}

// A pair needs a trigger on at least one side and a real overlap. The two solids lack the first,
// the boxes 1 m apart lack the second.
WORLD_TEST_F(Triggers, OnlyPairsWithATriggerAndOnlyOverlapsCount) {
    Box("SolidA", {0, 0, 0}, false);
    Box("SolidB", {0.5f, 0, 0}, false);     // overlaps SolidA, neither is a trigger
    Box("Toucher", {0, 0, 3}, true);        // touches FaceToFace on a face only
    Box("FaceToFace", {0, 0, 4}, false);
    Step(2);
    EXPECT_EQ(Take(), Journal{});
}

WORLD_TEST_F(Triggers, ClearingTheTriggerFlagEndsThePair) {
    engine::GameObject* zone = Box("Zone", {0, 0, 0}, true);
    Box("Mover", {0.5f, 0, 0}, false);
    Step();
    Take();
    // The boxes still overlap, but with no trigger left the pair stops counting. Running two steps
    // shows that the exit comes once and is not repeated.
    zone->GetComponent<Collider>()->SetIsTrigger(false);
    Step(2);
    EXPECT_EQ(Take(), (Journal{"Zone: exit Mover", "Mover: exit Zone"}));
}

// Two triggers share a single pair, so each object gets one enter, not one for each trigger. The
// object made first hears first.
WORLD_TEST_F(Triggers, TwoTriggersMakeOnePair) {
    Box("First", {0, 0, 0}, true);
    Box("Second", {0.5f, 0, 0}, true);
    Step();
    EXPECT_EQ(Take(), (Journal{"First: enter Second", "Second: enter First"}));
}

// An object that is still active hears the exit even when its partner is gone, while one that was
// deactivated or destroyed hears nothing. Disabling just the collider leaves both objects able to
// listen, hence the two lines in the first case.
WORLD_TEST_F(Triggers, ExitIsDeliveredWhenEitherSideGoesAway) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below can't capture and get the world and both
        // objects as arguments.
        void (*remove)(engine::World&, engine::GameObject* zone, engine::GameObject* mover);
        Journal expected;
    };
    const std::vector<Case> cases{
        {"the trigger's collider is disabled",
         [](engine::World&, engine::GameObject* zone, engine::GameObject*) { zone->GetComponent<Collider>()->SetEnabled(false); },
         {"Zone: exit Mover", "Mover: exit Zone"}},
        {"the other object is deactivated",
         [](engine::World&, engine::GameObject*, engine::GameObject* mover) { mover->SetActive(false); },
         {"Zone: exit Mover"}},
        {"the other object is destroyed at the end of the frame",
         [](engine::World& w, engine::GameObject*, engine::GameObject* mover) { w.Destroy(mover); },
         {"Zone: exit Mover"}},
        {"the trigger is destroyed at once",
         [](engine::World& w, engine::GameObject* zone, engine::GameObject*) { w.DestroyImmediate(zone); },
         {"Mover: exit Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* zone = Box("Zone", {0, 0, 0}, true);
        engine::GameObject* mover = Box("Mover", {0.5f, 0, 0}, false);
        Step();
        // Both enters must have arrived first, or there would be no pair to end.
        ASSERT_EQ(Take().size(), 2u);
        // Some cases destroy one of the objects, after which its raw pointer can't be used to ask
        // whether it still exists; the references can.
        engine::Ref<engine::GameObject> zoneRef(zone);
        engine::Ref<engine::GameObject> moverRef(mover);
        c.remove(World(), zone, mover);
        Step(2);
        EXPECT_EQ(Take(), c.expected);
        if (zoneRef) World().DestroyImmediate(zoneRef.Get());
        if (moverRef) World().DestroyImmediate(moverRef.Get());
        // Lines written while cleaning up must not leak into the next case.
        Take();
    }
}

// A pickup that takes what enters it, or a one-shot zone that turns itself off.
class Reactor : public engine::Script {
public:
    enum class Reaction { DestroyOther, DisableSelf };
    Reactor(Journal* journal, Reaction reaction) : m_journal(journal), m_reaction(reaction) {}
    void OnTriggerEnter(Collider* other) override {
        // Written before the reaction, so this line comes ahead of whatever the reaction sets off.
        m_journal->push_back("enter " + other->GetGameObject()->Name());
        if (m_reaction == Reaction::DestroyOther) {
            GetWorld().DestroyImmediate(other->GetGameObject());
        } else {
            GetComponent<Collider>()->SetEnabled(false);
        }
    }
    // The enter hook may have destroyed the other object by now, so the exit has to be delivered
    // while the collider and its object's name can still be read.
    void OnTriggerExit(Collider* other) override { m_journal->push_back("exit " + other->GetGameObject()->Name()); }

private:
    Journal* m_journal;
    Reaction m_reaction;
};

WORLD_TEST_F(Triggers, ACallbackMayRemoveEitherSideOfItsPair) {
    for (Reactor::Reaction reaction : {Reactor::Reaction::DestroyOther, Reactor::Reaction::DisableSelf}) {
        SCOPED_TRACE(static_cast<int>(reaction));
        engine::GameObject* zone = Box("Zone", {0, 0, 0}, true, false);
        zone->AddComponent<Reactor>(&journal, reaction);
        // Two at once: the second pair's events are still to come when the first is handled.
        Box("First", {0.5f, 0, 0}, false, false);
        Box("Second", {-0.5f, 0, 0}, false, false);
        Step(3);
        const Journal lines = Take();
        if (reaction == Reactor::Reaction::DestroyOther) {
            // A destroyed object gets its exit before the next pair's enter is sent, so the two
            // pairs don't interleave.
            EXPECT_EQ(lines, (Journal{"enter First", "exit First", "enter Second", "exit Second"}));
        } else {
            // The zone turns itself off while handling First, so the enter for Second is dropped
            // but its exit still comes: a script can receive an exit without an enter before it.
            EXPECT_EQ(lines, (Journal{"enter First", "exit First", "exit Second"}));
        }
        // Looked up by name because the reaction may already have destroyed some of them.
        for (const char* name : {"Zone", "First", "Second"}) {
            if (engine::GameObject* go = World().Find(name)) World().DestroyImmediate(go);
        }
    }
}

WORLD_TEST_F(Triggers, ScriptsOnTheAttachedRigidbodysObjectHearToo) {
    engine::GameObject* player = World().CreateGameObject("Player");
    // Kinematic, so gravity doesn't carry the player and its children away during the steps.
    player->AddComponent<physics::Rigidbody>()->SetIsKinematic(true);
    player->AddComponent<TriggerLog>(&journal);
    engine::GameObject* feet = World().CreateGameObject("Feet", player->GetTransform());
    feet->AddComponent<BoxCollider>();
    feet->AddComponent<TriggerLog>(&journal);
    // The player's own reach trigger overlaps its feet, which is no event.
    engine::GameObject* reach = World().CreateGameObject("Reach", player->GetTransform());
    // Reach and Feet hang under the same body, and two colliders of one body make no pair.
    reach->AddComponent<physics::SphereCollider>()->SetIsTrigger(true);
    Box("Water", {0, 0, 3}, true);
    Step();
    EXPECT_EQ(Take(), Journal{});
    // For the first pair Reach has no script of its own, so the object of its body, Player, hears,
    // then Water. For the second Water is the trigger and hears first, then Feet, then Player as
    // the body's object. The argument is the collider that was met, so Water is told of Reach and
    // Feet and not of Player.
    player->GetTransform()->SetPosition({0, 0, 3});
    Step();
    // One pair per collider: the player hears of its reach (an older trigger, so first) and of its feet.
    EXPECT_EQ(Take(), (Journal{"Player: enter Water", "Water: enter Reach", "Water: enter Feet", "Feet: enter Water",
                               "Player: enter Water"}));
}

WORLD_TEST_F(Triggers, TheFixedStepRunsFixedUpdateThenPhysicsThenTriggersThenAfterStepCallbacks) {
    engine::GameObject* zone = Box("Zone", {0, 0, 0}, true, false);
    zone->AddComponent<TriggerLog>(&journal, true);
    Box("Mover", {5, 0, 0}, false, false);
    auto* body = zone->AddComponent<physics::Rigidbody>();
    body->SetUseGravity(false);
    int afterSteps = 0;
    auto* owner = zone->GetComponent<TriggerLog>();
    // The lambda refers to locals of this test, so it must not run once the test has ended. It is
    // tied to the script passed as its owner, which is destroyed below.
    physics::Physics::AddAfterStepCallback(owner, [&] {
        ++afterSteps;
        journal.push_back("after step");
    });
    Step();  // Start runs after the fixed step: no FixedUpdate yet
    Take();
    Step();
    EXPECT_EQ(Take(), (Journal{"Zone: FixedUpdate", "after step", "Zone: Update"}));

    // Moved into the mover by the physics step itself, so the enter shows it ran after FixedUpdate.
    body->SetVelocity({225, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Journal{"Zone: FixedUpdate", "Zone: enter Mover", "after step", "Zone: Update"}));
    // The callback ends with its owner.
    const int before = afterSteps;
    World().DestroyImmediate(owner);
    Step(3);
    EXPECT_EQ(afterSteps, before);
}

namespace {

// Hears exits only, or stays only: the other hooks stay Script's own.
class ExitLog : public engine::Script {
public:
    explicit ExitLog(Journal* journal) : m_journal(journal) {}
    void OnTriggerExit(Collider* other) override { m_journal->push_back(GetGameObject()->Name() + ": exit " + other->GetGameObject()->Name()); }

private:
    Journal* m_journal;
};

class StayLog : public engine::Script {
public:
    explicit StayLog(Journal* journal) : m_journal(journal) {}
    void OnTriggerStay(Collider* other) override { m_journal->push_back(GetGameObject()->Name() + ": stay " + other->GetGameObject()->Name()); }

private:
    Journal* m_journal;
};

// Overrides a frame hook but no trigger hook, so it must not count as a listener.
class Quiet : public engine::Script {
public:
    void Update() override {}
};

// Covers the last step alone: after Step(3) it tells of the third step, not of the sum.
size_t ContactTests() { return physics::PhysicsWorld::Get().LastStepContactTests(); }

}  // namespace

WORLD_TEST_F(Triggers, ScriptsHearTheHooksTheyOverrideAndPairsNobodyHearsAreNotTested) {
    Box("Zone", {0, 0, 0}, true, false);
    engine::GameObject* mover = Box("Mover", {0.5f, 0, 0}, false, false);
    mover->AddComponent<Quiet>();
    Step(2);
    EXPECT_EQ(ContactTests(), 0u) << "no script on either side overrides a trigger hook";

    // Once one listens, the pair is tested; it starts with the enter, which this script doesn't hear.
    mover->AddComponent<ExitLog>(&journal);
    // The first step brings an enter and the second a stay. The script overrides neither, so the
    // journal stays empty although the pair is being followed.
    Step(2);
    EXPECT_EQ(Take(), Journal{});
    mover->GetTransform()->SetPosition({5, 0, 0});
    Step();
    EXPECT_EQ(Take(), Journal{"Mover: exit Zone"});

    // A script of stays only: they come every step while inside, and only to it.
    engine::GameObject* other = Box("Other", {0, 0.5f, 0}, false, false);
    other->AddComponent<StayLog>(&journal);
    // Three steps make one enter, which goes unheard, and two stays.
    Step(3);
    EXPECT_EQ(Take(), (Journal{"Other: stay Zone", "Other: stay Zone"}));
    // Removing the listener stops the tests again.
    World().DestroyImmediate(other->GetComponent<StayLog>());
    Step(2);
    // Mover still has a listener but stands 5 m away, and Other, which is inside the zone, has
    // none left.
    EXPECT_EQ(ContactTests(), 0u);
    EXPECT_EQ(Take(), Journal{});
}

WORLD_TEST_F(Triggers, ANeighbourStandingStillIsNotTestedAgainUntilOneSideMoves) {
    Box("Zone", {0, 0, 0}, true);
    engine::GameObject* mover = Box("Mover", {0.5f, 0, 0}, false);
    Step();
    EXPECT_EQ(ContactTests(), 1u);
    Take();
    // Neither side moves, so the known overlap is kept without testing it again. The six lines are
    // three steps times two listeners.
    Step(3);
    EXPECT_EQ(ContactTests(), 0u);
    EXPECT_EQ(Take().size(), 6u) << "the stays still come";
    // A moved side calls for one new test, and as the boxes still overlap the result is a stay,
    // not a second enter.
    mover->GetTransform()->SetPosition({0.25f, 0, 0});
    Step();
    EXPECT_EQ(ContactTests(), 1u);
    mover->GetTransform()->SetPosition({5, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Journal{"Zone: stay Mover", "Mover: stay Zone", "Zone: exit Mover", "Mover: exit Zone"}));
}

WORLD_TEST_F(Triggers, LayersTheMatrixKeepsApartMakeNoContacts) {
    engine::GameObject* zone = Box("Zone", {0, 0, 0}, true);
    engine::GameObject* mover = Box("Mover", {0.5f, 0, 0}, false);
    zone->SetLayer(9);
    mover->SetLayer(10);
    // The setting holds in both directions, so it can be read back as 10 and 9, and it covers that
    // pair alone: layer 9 still meets itself.
    physics::Physics::IgnoreLayerCollision(9, 10);
    EXPECT_TRUE(physics::Physics::GetIgnoreLayerCollision(10, 9));
    EXPECT_FALSE(physics::Physics::GetIgnoreLayerCollision(9, 9));
    Step(2);
    EXPECT_EQ(Take(), Journal{});
    EXPECT_EQ(ContactTests(), 0u);

    // Nothing moves from here on, so a change of layer or of the matrix has to be enough to have a
    // resting pair looked at again.
    mover->SetLayer(11);
    Step();
    EXPECT_EQ(Take(), (Journal{"Zone: enter Mover", "Mover: enter Zone"}));
    mover->SetLayer(10);
    Step();
    EXPECT_EQ(Take(), (Journal{"Zone: exit Mover", "Mover: exit Zone"}));
    physics::Physics::IgnoreLayerCollision(10, 9, false);
    Step();
    EXPECT_EQ(Take(), (Journal{"Zone: enter Mover", "Mover: enter Zone"}));

    // One layer out of range is enough for the call to be refused with a log line, and the valid
    // layer 1 keeps its setting.
    physics::Physics::IgnoreLayerCollision(40, 1);
    EXPECT_EQ(Logs().CountContaining("The layer pair 40 and 1 is not two layers of 0..31"), 1);
    EXPECT_FALSE(physics::Physics::GetIgnoreLayerCollision(1, 1));
    // A restarted world meets on every layer again.
    RestartWorld();
    EXPECT_FALSE(physics::Physics::GetIgnoreLayerCollision(9, 10));
}

WORLD_TEST_F(Triggers, ABodyGainedByReparentingOrAddingEndsThePairsUnderIt) {
    using Change = void (*)(engine::GameObject* rig, engine::GameObject* crate);
    // The steps before, join and part take the pair through enter, exit and enter again: first
    // zone and crate share no body, then both come under the rig's body, then they are separated
    // or that body is turned off.
    struct Case {
        const char* name;
        Change before;
        Change join;
        Change part;
    };
    const std::vector<Case> cases{
        {"the crate is parented under the zone's body and back out",
         [](engine::GameObject* rig, engine::GameObject*) { rig->AddComponent<physics::Rigidbody>()->SetIsKinematic(true); },
         [](engine::GameObject* rig, engine::GameObject* crate) { crate->GetTransform()->SetParent(rig->GetTransform()); },
         [](engine::GameObject*, engine::GameObject* crate) { crate->GetTransform()->SetParent(nullptr); }},
        {"a body is added above both, then turned off",
         [](engine::GameObject* rig, engine::GameObject* crate) { crate->GetTransform()->SetParent(rig->GetTransform()); },
         [](engine::GameObject* rig, engine::GameObject*) { rig->AddComponent<physics::Rigidbody>()->SetIsKinematic(true); },
         [](engine::GameObject* rig, engine::GameObject*) { rig->GetComponent<physics::Rigidbody>()->SetEnabled(false); }},
    };
    const Journal enter{"Zone: enter Crate", "Crate: enter Zone"};
    const Journal exit{"Zone: exit Crate", "Crate: exit Zone"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* rig = World().CreateGameObject("Rig");
        engine::GameObject* zone = World().CreateGameObject("Zone", rig->GetTransform());
        zone->AddComponent<physics::SphereCollider>()->SetIsTrigger(true);
        zone->AddComponent<TriggerLog>(&journal);
        // The zone's sphere reaches up to y = 0.5 and the crate's box down to y = 0, so they
        // overlap throughout. What changes is the body they belong to, and that alone has to end
        // and restart the pair.
        engine::GameObject* crate = Box("Crate", {0, 0.5f, 0}, false);
        c.before(rig, crate);
        Step();
        EXPECT_EQ(Take(), enter);
        c.join(rig, crate);
        Step();
        EXPECT_EQ(Take(), exit);
        c.part(rig, crate);
        Step();
        EXPECT_EQ(Take(), enter);
        World().DestroyImmediate(rig);
        // In the first case the crate has left the rig and must be destroyed by itself; in the
        // second it is still a child and goes with it.
        if (engine::GameObject* left = World().Find("Crate")) World().DestroyImmediate(left);
        Take();
    }
}

WORLD_TEST_F(Triggers, SpheresAndCapsulesMeetWhenTheyOverlapNotWhenTheyTouch) {
    struct Case {
        const char* name;
        bool capsule;         // the mover is a capsule of radius 0.5 and height 2 (else a sphere of 0.5)
        glm::vec3 position;   // of the mover; the zone is a sphere of 0.5 at the origin
        glm::vec3 euler;
        bool meets;
    };
    // With radii of 0.5 the limit between centres is 1: 0.99 meets, 1.0 does not. A capsule's tip
    // is 1 m from its centre, so end-on the limit is 1.5, with 1.45 in and 1.55 out. Turned 90
    // degrees about z it lies along x; turned about x it lies along z and crosses over the zone
    // with its side, where the limit is 1 again and 0.95 is in.
    const std::vector<Case> cases{
        {"spheres apart", false, {1.2f, 0, 0}, {0, 0, 0}, false},
        {"spheres just touching", false, {1.0f, 0, 0}, {0, 0, 0}, false},
        {"spheres overlapping", false, {0.99f, 0, 0}, {0, 0, 0}, true},
        {"spheres at one point", false, {0, 0, 0}, {0, 0, 0}, true},
        {"capsule beside it", true, {0.99f, 0, 0}, {0, 0, 0}, true},
        {"capsule's cap above it, apart", true, {0, 1.55f, 0}, {0, 0, 0}, false},
        {"capsule's cap above it, into it", true, {0, 1.45f, 0}, {0, 0, 0}, true},
        {"capsule lying along x, its cap near", true, {1.55f, 0, 0}, {0, 0, 90}, false},
        {"capsule lying along x, its cap in", true, {1.45f, 0, 0}, {0, 0, 90}, true},
        {"capsule passing over it, crosswise", true, {0, 0.95f, 0}, {90, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* zone = World().CreateGameObject("Zone");
        zone->AddComponent<physics::SphereCollider>()->SetIsTrigger(true);
        engine::GameObject* mover = World().CreateGameObject("Mover");
        mover->GetTransform()->SetPosition(c.position);
        mover->GetTransform()->SetEulerAngles(c.euler);
        if (c.capsule) {
            mover->AddComponent<physics::CapsuleCollider>();
        } else {
            mover->AddComponent<physics::SphereCollider>();
        }
        // Only the mover listens, so a meeting writes a single line.
        mover->AddComponent<TriggerLog>(&journal);
        Step();
        EXPECT_EQ(Take(), c.meets ? Journal{"Mover: enter Zone"} : Journal{});
        // Both go before the next case, whose objects would otherwise meet the leftovers at the
        // origin.
        World().DestroyImmediate(zone);
        World().DestroyImmediate(mover);
        Take();
    }
}
