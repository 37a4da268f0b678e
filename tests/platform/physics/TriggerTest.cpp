#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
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
        m_journal->push_back(GetGameObject()->Name() + ": " + hook + " " + (other ? other->GetGameObject()->Name() : "null"));
    }
    Journal* m_journal;
    bool m_frameHooks;
};

class Triggers : public torvex::test::WorldFixture {
protected:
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
        out.swap(journal);
        return out;
    }
    void Step(int steps = 1) { StepFrames(steps, kStep); }

    Journal journal;
};

}  // namespace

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
    zone->GetComponent<Collider>()->SetIsTrigger(false);
    Step(2);
    EXPECT_EQ(Take(), (Journal{"Zone: exit Mover", "Mover: exit Zone"}));
}

WORLD_TEST_F(Triggers, TwoTriggersMakeOnePair) {
    Box("First", {0, 0, 0}, true);
    Box("Second", {0.5f, 0, 0}, true);
    Step();
    EXPECT_EQ(Take(), (Journal{"First: enter Second", "Second: enter First"}));
}

WORLD_TEST_F(Triggers, ExitIsDeliveredWhenEitherSideGoesAway) {
    struct Case {
        const char* name;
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
        ASSERT_EQ(Take().size(), 2u);
        engine::Ref<engine::GameObject> zoneRef(zone);
        engine::Ref<engine::GameObject> moverRef(mover);
        c.remove(World(), zone, mover);
        Step(2);
        EXPECT_EQ(Take(), c.expected);
        if (zoneRef) World().DestroyImmediate(zoneRef.Get());
        if (moverRef) World().DestroyImmediate(moverRef.Get());
        Take();
    }
}

// A pickup that takes what enters it, or a one-shot zone that turns itself off.
class Reactor : public engine::Script {
public:
    enum class Reaction { DestroyOther, DisableSelf };
    Reactor(Journal* journal, Reaction reaction) : m_journal(journal), m_reaction(reaction) {}
    void OnTriggerEnter(Collider* other) override {
        m_journal->push_back("enter " + other->GetGameObject()->Name());
        if (m_reaction == Reaction::DestroyOther) {
            GetWorld().DestroyImmediate(other->GetGameObject());
        } else {
            GetComponent<Collider>()->SetEnabled(false);
        }
    }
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
            EXPECT_EQ(lines, (Journal{"enter First", "exit First", "enter Second", "exit Second"}));
        } else {
            EXPECT_EQ(lines, (Journal{"enter First", "exit First", "exit Second"}));
        }
        for (const char* name : {"Zone", "First", "Second"}) {
            if (engine::GameObject* go = World().Find(name)) World().DestroyImmediate(go);
        }
    }
}

WORLD_TEST_F(Triggers, ScriptsOnTheAttachedRigidbodysObjectHearToo) {
    engine::GameObject* player = World().CreateGameObject("Player");
    player->AddComponent<physics::Rigidbody>()->SetIsKinematic(true);
    player->AddComponent<TriggerLog>(&journal);
    engine::GameObject* feet = World().CreateGameObject("Feet", player->GetTransform());
    feet->AddComponent<BoxCollider>();
    feet->AddComponent<TriggerLog>(&journal);
    // The player's own reach trigger overlaps its feet, which is no event.
    engine::GameObject* reach = World().CreateGameObject("Reach", player->GetTransform());
    reach->AddComponent<physics::SphereCollider>()->SetIsTrigger(true);
    Box("Water", {0, 0, 3}, true);
    Step();
    EXPECT_EQ(Take(), Journal{});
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
