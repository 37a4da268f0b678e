/*
 * Pins down the order in which a world calls the hooks of its scripts, and what creation,
 * activation, enabling and destruction do to that order. Small scripts append "name:Hook" strings
 * to one shared list, t_calls; a test builds objects, steps frames and compares the list with the
 * exact sequence it expects. The list outlives a test, so it is cleared at the start and again
 * wherever earlier calls are of no interest. Frame lengths matter: the 0.01 s frames are meant to
 * stay below a fixed step, the 0.02 s frames of the last test to contain one.
 */
#include "platform/engine/Script.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using engine::GameObject;
using engine::Ref;
using engine::Script;
using testing::ElementsAre;

namespace {

thread_local std::vector<std::string> t_calls;

// Records every hook it gets as "name:Hook".
class Recorder : public Script {
public:
    // The tag tells several recorders in one test apart; with the default, entries read "r:Awake"
    // and so on.
    explicit Recorder(std::string tag = "r") : m_tag(std::move(tag)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

private:
    void Add(const char* hook) { t_calls.push_back(m_tag + ":" + hook); }
    std::string m_tag;
};

// Destroys its own object in Awake, as a second copy of a singleton does.
class SelfDestroyer : public Script {
public:
    void Awake() override {
        t_calls.push_back("dup:Awake");
        // Destroy is deferred, so the object still exists while the rest of Awake and the
        // AddComponent call that led here return.
        engine::Destroy(GetGameObject());
    }
    void Start() override { t_calls.push_back("dup:Start"); }
    void Update() override { t_calls.push_back("dup:Update"); }
    void OnDestroy() override { t_calls.push_back("dup:OnDestroy"); }
};

// Adds another recorder from its Update, once.
class Spawner : public Script {
public:
    void Update() override {
        // Without this flag each frame would add one more recorder.
        if (m_done) return;
        m_done = true;
        // AddComponent runs the new script's Awake and OnEnable before it returns, so "spawned" is
        // recorded after both.
        GetGameObject()->AddComponent<Recorder>("late");
        t_calls.push_back("spawned");
    }

private:
    bool m_done = false;
};

// Throws on each Update, to show that one failing script does not take the frame down with it.
class Thrower : public Script {
public:
    void Update() override { throw std::runtime_error("boom in Update"); }
};

}  // namespace

WORLD_TEST(Lifecycle, AwakeAndOnEnableRunInsideAddComponentStartBeforeFirstUpdate) {
    t_calls.clear();
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_THAT(t_calls, ElementsAre("r:Awake", "r:OnEnable"));
    t_calls.clear();
    StepFrames(1, 0.01f);  // shorter than a fixed step: no FixedUpdate yet
    EXPECT_THAT(t_calls, ElementsAre("r:Start", "r:Update", "r:LateUpdate"));
}

WORLD_TEST(Lifecycle, InactiveObjectWakesWhenActivated) {
    t_calls.clear();
    // The last argument creates the object inactive, which holds back even Awake until
    // SetActive(true).
    GameObject* go = GameObject::Create("a", nullptr, false);
    auto* r = go->AddComponent<Recorder>();
    EXPECT_TRUE(t_calls.empty());
    StepFrames(1, 0.01f);
    EXPECT_TRUE(t_calls.empty());
    go->SetActive(true);
    EXPECT_THAT(t_calls, ElementsAre("r:Awake", "r:OnEnable"));
    t_calls.clear();
    go->SetActive(false);
    go->SetActive(true);
    // Awake belongs to the first activation only; switching off and on again repeats just the
    // OnDisable and OnEnable pair.
    EXPECT_THAT(t_calls, ElementsAre("r:OnDisable", "r:OnEnable"));
    // No frame has run since the object became active, and activation alone does not call Start.
    EXPECT_FALSE(r->HasStarted());
}

WORLD_TEST(Lifecycle, ComponentAddedDuringUpdateStartsInNextFrame) {
    t_calls.clear();
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Spawner>();
    StepFrames(1, 0.01f);
    // The new script is awake before this frame reaches its LateUpdate phase, yet gets no
    // LateUpdate: Start has to come first, and that waits for the next frame.
    EXPECT_THAT(t_calls, ElementsAre("late:Awake", "late:OnEnable", "spawned"));
    t_calls.clear();
    StepFrames(1, 0.01f);
    EXPECT_THAT(t_calls, ElementsAre("late:Start", "late:Update", "late:LateUpdate"));
}

WORLD_TEST(Lifecycle, DestroyIsDeferredAndStopsUpdates) {
    t_calls.clear();
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    StepFrames(1, 0.01f);
    t_calls.clear();
    Ref<GameObject> ref(go);
    engine::Destroy(go);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    StepFrames(1, 0.01f);
    // The frame that carries out the removal gives the script no further Update or LateUpdate.
    EXPECT_THAT(t_calls, ElementsAre("r:OnDisable", "r:OnDestroy"));
    EXPECT_FALSE(ref);
}

WORLD_TEST(Lifecycle, DestroyWithDelayKeepsUpdatingUntilDue) {
    t_calls.clear();
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    Ref<GameObject> ref(go);
    World().Destroy(go, 0.05f);
    // Two frames make 0.04 s, short of the 0.05 s delay; the two after them reach 0.08 s, so the
    // object is gone by then.
    StepFrames(2, 0.02f);
    EXPECT_TRUE(ref);
    StepFrames(2, 0.02f);
    EXPECT_FALSE(ref);
    // Only the last entry is compared, because the updates before it are expected and their number
    // is not the point here.
    EXPECT_EQ(t_calls.back(), "r:OnDestroy");
}

WORLD_TEST(Lifecycle, DestroyImmediateRemovesAtOnce) {
    t_calls.clear();
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent->GetTransform());
    child->AddComponent<Recorder>("child");
    Ref<GameObject> childRef(child);
    engine::DestroyImmediate(parent);
    EXPECT_FALSE(childRef);
    // The list was not cleared after the setup, so it shows the child's whole life. Destroying the
    // parent takes the child along, with OnDisable before OnDestroy, and no frame is needed for
    // it.
    EXPECT_THAT(t_calls, ElementsAre("child:Awake", "child:OnEnable", "child:OnDisable", "child:OnDestroy"));
    EXPECT_TRUE(World().Roots().empty());
}

WORLD_TEST(Lifecycle, ObjectDestroyedInAwakeNeverStarts) {
    t_calls.clear();
    GameObject* go = GameObject::Create("dup");
    go->AddComponent<SelfDestroyer>();
    Ref<GameObject> ref(go);
    StepFrames(2, 0.01f);
    EXPECT_FALSE(ref);
    // OnDestroy still comes, although Start was not reached. This script does not record OnEnable
    // or OnDisable, so the list says nothing about those two.
    EXPECT_THAT(t_calls, ElementsAre("dup:Awake", "dup:OnDestroy"));
}

WORLD_TEST(Lifecycle, StartRunsAfterEveryAwakeOfTheSameBuild) {
    t_calls.clear();
    GameObject::Create("a")->AddComponent<Recorder>("a");
    GameObject::Create("b")->AddComponent<Recorder>("b");
    StepFrames(1, 0.01f);
    // Each phase goes through both scripts before the next phase begins, so a Start may rely on
    // the Awake of the other object, and an Update on its Start.
    EXPECT_THAT(t_calls, ElementsAre("a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable", "a:Start", "b:Start", "a:Update",
                                     "b:Update", "a:LateUpdate", "b:LateUpdate"));
}

WORLD_TEST(Lifecycle, DisabledComponentGetsNoUpdateAndStartsWhenEnabled) {
    t_calls.clear();
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    // Drops the Awake, OnEnable and OnDisable of the setup, so whatever is in the list afterwards
    // came from the frame.
    t_calls.clear();
    StepFrames(1, 0.01f);
    // The message is built only when the check fails, which means the list has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(t_calls.empty()) << "a disabled script got " << t_calls.front();
    r->SetEnabled(true);
    StepFrames(1, 0.01f);
    EXPECT_THAT(t_calls, ElementsAre("r:OnEnable", "r:Start", "r:Update", "r:LateUpdate"));
}

WORLD_TEST(Lifecycle, ThrowingHookIsLoggedAndFrameGoesOn) {
    t_calls.clear();
    // Created before the recorder, so the exception comes up ahead of the recorder's Update and
    // the hooks after it have to run regardless.
    GameObject::Create("t")->AddComponent<Thrower>();
    GameObject::Create("r")->AddComponent<Recorder>();
    StepFrames(1, 0.01f);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Exception, "boom in Update"));
    EXPECT_THAT(t_calls, testing::Contains("r:LateUpdate"));
}

WORLD_TEST(Lifecycle, LookupsFindComponentsInChildrenAndParents) {
    GameObject* root = GameObject::Create("root");
    // Inactive, which makes the leaf below it inactive in the hierarchy although its own flag is
    // on.
    GameObject* mid = GameObject::Create("mid", root->GetTransform(), false);
    GameObject* leaf = GameObject::Create("leaf", mid->GetTransform());
    auto* r = leaf->AddComponent<Recorder>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);  // under an inactive parent
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
    // The search upwards begins at the object itself: the result is the leaf's own transform and
    // not that of "mid".
    EXPECT_EQ(leaf->GetComponentInParent<engine::Transform>(), leaf->GetTransform());
    // The world-wide search skips components under an inactive parent too, and finds this one as
    // soon as "mid" is switched on.
    EXPECT_EQ(World().FindObjectOfType<Recorder>(), nullptr);
    mid->SetActive(true);
    EXPECT_EQ(World().FindObjectOfType<Recorder>(), r);
    // The path is relative to the transform it is called on, so it leaves out "root".
    EXPECT_EQ(root->GetTransform()->Find("mid/leaf"), leaf->GetTransform());
    leaf->SetTag("Player");
    EXPECT_EQ(World().FindWithTag("Player"), leaf);
    EXPECT_EQ(World().Find("leaf"), leaf);
}

namespace {

// Scripts that override only some per-frame hooks; each records "name:Hook".
class UpdateOnly : public Script {
public:
    explicit UpdateOnly(std::string name) : m_name(std::move(name)) {}
    void Update() override { t_calls.push_back(m_name + ":Update"); }

private:
    std::string m_name;
};

// Has no Update, so it must be absent from that phase while keeping its place in the two others.
class FixedAndLate : public Script {
public:
    explicit FixedAndLate(std::string name) : m_name(std::move(name)) {}
    void FixedUpdate() override { t_calls.push_back(m_name + ":FixedUpdate"); }
    void LateUpdate() override { t_calls.push_back(m_name + ":LateUpdate"); }

private:
    std::string m_name;
};

// Destroys a target at once from its Update, when armed.
class Killer : public Script {
public:
    void Update() override {
        t_calls.push_back("k:Update");
        if (Component* victim = target.Get()) engine::DestroyImmediate(victim);
        // Disarms the script, so one assignment from the test removes one component and later
        // frames leave the rest alone.
        target = nullptr;
    }
    Ref<Component> target;
};

}  // namespace

WORLD_TEST(Lifecycle, EachPerFrameHookRunsInAddOrderAndRemovalsReachEveryHook) {
    GameObject* go = GameObject::Create("a");
    // Added first, so its Update runs ahead of the other Updates and of every LateUpdate in the
    // same frame. The victims below depend on that.
    auto* killer = go->AddComponent<Killer>();
    go->AddComponent<UpdateOnly>("u1");
    auto* fl1 = go->AddComponent<FixedAndLate>("fl1");
    go->AddComponent<Recorder>("all");
    auto* u2 = go->AddComponent<UpdateOnly>("u2");
    go->AddComponent<FixedAndLate>("fl2");
    StepFrames(1, 0.01f);  // past Start
    t_calls.clear();

    StepFrames(1, 0.02f);  // one fixed step
    EXPECT_THAT(t_calls, ElementsAre("fl1:FixedUpdate", "all:FixedUpdate", "fl2:FixedUpdate", "k:Update", "u1:Update",
                                     "all:Update", "u2:Update", "fl1:LateUpdate", "all:LateUpdate", "fl2:LateUpdate"));

    // Gone from the rest of the frame at once, and from later frames, in every hook it had.
    killer->target = fl1;
    t_calls.clear();
    StepFrames(1, 0.02f);
    // fl1 had its FixedUpdate before the killer's Update removed it, so this frame lacks only its
    // LateUpdate.
    EXPECT_THAT(t_calls, ElementsAre("fl1:FixedUpdate", "all:FixedUpdate", "fl2:FixedUpdate", "k:Update", "u1:Update",
                                     "all:Update", "u2:Update", "all:LateUpdate", "fl2:LateUpdate"));

    // After the lists closed their gaps, a later removal still takes out the right script.
    killer->target = u2;
    t_calls.clear();
    StepFrames(1, 0.02f);
    // u2 comes after the killer in the Update order and is gone before its turn. fl1 is now
    // missing from FixedUpdate as well.
    EXPECT_THAT(t_calls, ElementsAre("all:FixedUpdate", "fl2:FixedUpdate", "k:Update", "u1:Update", "all:Update",
                                     "all:LateUpdate", "fl2:LateUpdate"));
    t_calls.clear();
    StepFrames(1, 0.02f);
    // Nothing was removed in this frame; the same list again shows that the order is stable after
    // two removals.
    EXPECT_THAT(t_calls, ElementsAre("all:FixedUpdate", "fl2:FixedUpdate", "k:Update", "u1:Update", "all:Update",
                                     "all:LateUpdate", "fl2:LateUpdate"));
}
