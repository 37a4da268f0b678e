/*
 * Checks that two worlds keep script state and preferences apart, and that preferences outlive a
 * restart of a world on the same data folder. The first test writes into world 0 only, steps both
 * worlds together, and then looks from each of them. The other two restart the fixture's world and
 * read back what it kept, once from an intact file and once from a damaged one.
 */
#include "platform/engine/Prefs.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"
#include "tests/support/LockstepRunner.h"
#include "tests/support/WorldFixture.h"

#include <atomic>
#include <fstream>

using engine::GameObject;

namespace {

// Class-wide state, as the game keeps it: one value per world.
class Counter : public engine::Script {
public:
    // The reference leads into the State of whichever world is current, so the same call reaches
    // different storage in each world.
    static int& Value() { return engine::WorldLocal<State>::Get().value; }
    void Update() override { ++Value(); }

private:
    struct State {
        int value = 0;
    };
};

}  // namespace

TEST(Isolation, TwoWorldsOnTwoThreadsShareNoState) {
    torvex::test::LockstepRunner runner(2);
    runner.Run(0, [](engine::World&) {
        Counter::Value() = 100;
        GameObject::Create("c")->AddComponent<Counter>();
        engine::Prefs::SetInt("only-in-zero", 1);
    });
    runner.StepFrames(5);
    int seen0 = 0, seen1 = 0;
    // Starts as true, so the test fails if the second callback does not get to set it.
    bool prefsLeaked = true;
    runner.Run(0, [&](engine::World& w) {
        seen0 = Counter::Value();
        EXPECT_EQ(&w, engine::World::Current());
    });
    runner.Run(1, [&](engine::World& w) {
        seen1 = Counter::Value();
        prefsLeaked = engine::Prefs::HasKey("only-in-zero");
        EXPECT_EQ(w.GetTime().frameCount, 5);
        EXPECT_TRUE(w.Roots().empty());
    });
    // 100 set by hand, plus one Update in each of the five frames.
    EXPECT_EQ(seen0, 105);
    EXPECT_EQ(seen1, 0);
    EXPECT_FALSE(prefsLeaked);
}

WORLD_TEST(WorldPrefs, SurviveARestartOnTheSameDataFolder) {
    engine::Prefs::SetInt("LaunchNumber", 3);
    engine::Prefs::SetString("SelectedLanguages", "English");
    engine::Prefs::SetFloat("SoundVolume", 0.35f);
    RestartWorld();
    EXPECT_EQ(engine::Prefs::GetInt("LaunchNumber"), 3);
    EXPECT_EQ(engine::Prefs::GetString("SelectedLanguages"), "English");
    EXPECT_EQ(engine::Prefs::GetFloat("SoundVolume"), 0.35f);
}

WORLD_TEST(WorldPrefs, CorruptFileIsSetAsideAndGameStartsEmpty) {
    engine::Prefs::SetInt("LaunchNumber", 3);
    RestartWorld();
    const auto file = DataDir() / World().Config().prefsFileName;
    {
        std::ofstream out(file, std::ios::trunc);
        out << "{\"LaunchNumber\": {\"t\"";  // cut short
    }
    RestartWorld();
    // The test above shows that this value survives a restart, so its absence here comes from the
    // cut file.
    EXPECT_FALSE(engine::Prefs::HasKey("LaunchNumber"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "prefs"));
    bool keptAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(DataDir())) {
        if (entry.path().filename().string().find("corrupt") != std::string::npos) keptAside = true;
    }
    EXPECT_TRUE(keptAside);
    StepFrames(1);
}
