/*
 * Follows objects through scene loads and prefab instantiation by recording their lifecycle
 * callbacks in one shared list. A fixture registers two scenes and a listener; a load requested by
 * a test takes effect at the end of the next stepped frame, and the list then shows the order of
 * destruction, creation and notification. A second script models a manager that stays alive across
 * loads. The prefab test uses the plain world fixture and registers its own builder.
 */
#include "platform/engine/Script.h"
#include "platform/engine/World.h"
#include "tests/support/WorldFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using engine::GameObject;
using engine::Script;
using testing::ElementsAre;

namespace {

// Shared between tests on the same thread, so tests that compare its full contents clear it first.
thread_local std::vector<std::string> t_events;

class Probe : public Script {
public:
    explicit Probe(std::string name) : m_name(std::move(name)) {}
    void Awake() override { t_events.push_back(m_name + ":Awake"); }
    void OnEnable() override { t_events.push_back(m_name + ":OnEnable"); }
    void Start() override { t_events.push_back(m_name + ":Start"); }
    void OnDestroy() override { t_events.push_back(m_name + ":OnDestroy"); }

private:
    std::string m_name;
};

// Keeps the first instance alive across loads; later copies remove themselves.
class PersistentManager : public Script {
public:
    static thread_local PersistentManager* instance;
    void Awake() override {
        // A copy made by a reload finds the pointer already set, so it destroys its own object and
        // returns before it could take over the pointer or become persistent.
        if (instance && instance != this) {
            t_events.push_back("manager:duplicate");
            engine::Destroy(GetGameObject());
            return;
        }
        instance = this;
        engine::DontDestroyOnLoad(GetGameObject());
    }
    void OnDestroy() override {
        // The check matters when a duplicate is destroyed: clearing the pointer without it would
        // lose the manager that is still alive.
        if (instance == this) instance = nullptr;
    }
};
thread_local PersistentManager* PersistentManager::instance = nullptr;

class Scenes : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        // The pointer is not owned by a world, so one left by an earlier test would make the first
        // manager here take itself for a duplicate.
        PersistentManager::instance = nullptr;
        // Registration order gives the indices the tests rely on: this scene is 0 and the next one
        // is 1.
        World().Scenes().AddScene("Boot", [](engine::World&) {
            GameObject::Create("boot")->AddComponent<Probe>("boot");
        });
        World().Scenes().AddScene("Loading", [](engine::World&) {
            GameObject::Create("manager")->AddComponent<PersistentManager>();
            GameObject::Create("one")->AddComponent<Probe>("one");
            GameObject::Create("two")->AddComponent<Probe>("two");
        });
        m_listener = World().Scenes().AddSceneLoadedListener(
            [](int32_t index, const std::string& name) { t_events.push_back("loaded:" + std::to_string(index) + ":" + name); });
    }
    int m_listener = 0;
};

}  // namespace

WORLD_TEST_F(Scenes, LoadReplacesSceneObjectsThenNotifiesThenStarts) {
    t_events.clear();
    World().Scenes().LoadScene(0);
    EXPECT_TRUE(t_events.empty());  // takes effect at the end of the frame
    StepFrames(1);
    // Start is absent because the load came at the end of the frame; the new objects get it in the
    // next one.
    EXPECT_THAT(t_events, ElementsAre("boot:Awake", "boot:OnEnable", "loaded:0:Boot"));
    t_events.clear();
    World().Scenes().LoadScene("Loading");
    StepFrames(1);
    // The old object still gets its Start in the normal run of this frame, and only then does the
    // load at the end destroy it. The listener is told after the new objects are awake and
    // enabled.
    EXPECT_THAT(t_events, ElementsAre("boot:Start", "boot:OnDestroy", "one:Awake", "one:OnEnable", "two:Awake",
                                      "two:OnEnable", "loaded:1:Loading"));
    t_events.clear();
    StepFrames(1);
    EXPECT_THAT(t_events, ElementsAre("one:Start", "two:Start"));
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), 1);
    EXPECT_EQ(World().Scenes().ActiveSceneName(), "Loading");
}

WORLD_TEST_F(Scenes, PersistentManagerSurvivesAndReloadedCopyFindsIt) {
    World().Scenes().LoadScene(1);
    StepFrames(1);
    PersistentManager* first = PersistentManager::instance;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetGameObject()->IsPersistent());
    t_events.clear();
    World().Scenes().LoadScene(1);
    // The first frame performs the load, in which the copy wakes and asks to be destroyed; the
    // second leaves time for that to be finished before managers are counted.
    StepFrames(2);
    EXPECT_EQ(PersistentManager::instance, first);
    EXPECT_THAT(t_events, testing::Contains("manager:duplicate"));
    EXPECT_EQ(World().FindObjectsOfType<PersistentManager>().size(), 1u);
}

WORLD_TEST_F(Scenes, AsyncLoadReportsProgress) {
    auto op = World().Scenes().LoadSceneAsync("Boot");
    ASSERT_NE(op, nullptr);
    std::vector<float> seen;
    // The limit of 20 frames keeps a load that never completes from looping forever; the check
    // after the loop then fails.
    while (!op->isDone && seen.size() < 20) {
        StepFrames(1);
        seen.push_back(op->progress);
    }
    ASSERT_TRUE(op->isDone);
    // At least three progress values are needed, so the load must spread over several frames and
    // not finish in one.
    EXPECT_GT(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), 0);
}

WORLD_TEST_F(Scenes, UnknownSceneIsLoggedAndIgnored) {
    World().Scenes().LoadScene("Nowhere");
    World().Scenes().LoadScene(7);
    StepFrames(1);
    // -1 means that no scene has become active; a bad name and a bad index log one error each.
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), -1);
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 2);
}

WORLD_TEST(Prefabs, InstantiateBuildsFreshPlacedHierarchy) {
    // The builder is handed a root that already exists and only fills it in, so it runs anew for
    // every instance.
    World().GetPrefabs().Register("Crate", [](GameObject& root) {
        GameObject::Create("lid", root.GetTransform());
        root.AddComponent<Probe>("crate");
    });
    t_events.clear();
    GameObject* a = World().Instantiate("Crate", {1, 2, 3});
    GameObject* b = World().Instantiate("Crate");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetTransform()->Position(), glm::vec3(1, 2, 3));
    EXPECT_NE(a->GetTransform()->Find("lid"), nullptr);
    // No frame has been stepped, so both callbacks ran inside the instantiate calls, the first
    // crate's before the second was built. Start is still to come.
    EXPECT_THAT(t_events, ElementsAre("crate:Awake", "crate:OnEnable", "crate:Awake", "crate:OnEnable"));
    EXPECT_EQ(World().Instantiate("Missing"), nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Missing"));
}
