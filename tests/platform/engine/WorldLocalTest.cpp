/*
 * Checks the lifetime of values kept once per world and per type. Get() makes the value on first
 * use, while Find() only looks and may return null. The values must outlive the world's objects,
 * then end in the reverse of the order in which they were made. Tests that need a thread without a
 * world, or a world they can end themselves, start a thread of their own, since a world belongs to
 * the thread it runs on.
 */
#include "platform/engine/Script.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"
#include "tests/support/LockstepRunner.h"
#include "tests/support/WorldFixture.h"

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Tally {
    int value = 0;
};

// Records the order in which world-local values end, in a list that outlives the worlds.
struct Ending {
    std::vector<std::string>* ended = nullptr;
    std::string name;
    ~Ending() {
        if (ended) ended->push_back(name);
    }
};
// Values are looked up by type, so two separate types are needed to have two endings in one world.
struct FirstEnding : Ending {};
struct SecondEnding : Ending {};

class ReadsTallyOnDestroy : public engine::Script {
public:
    int* seen = nullptr;
    // The pointer is not checked, so it has to be set before the object is destroyed.
    void OnDestroy() override { *seen = engine::WorldLocal<Tally>::Get().value; }
};

}  // namespace

WORLD_TEST(WorldLocal, IsMadeOnFirstUseAndFreshAfterARestart) {
    EXPECT_EQ(engine::WorldLocal<Tally>::Find(), nullptr);
    engine::WorldLocal<Tally>::Get().value = 7;
    EXPECT_EQ(engine::WorldLocal<Tally>::Get().value, 7);
    ASSERT_NE(engine::WorldLocal<Tally>::Find(), nullptr);
    // The restart drops the 7 set above: Find() sees nothing until Get() makes a new value, which
    // starts at 0.
    RestartWorld();
    EXPECT_EQ(engine::WorldLocal<Tally>::Find(), nullptr);
    EXPECT_EQ(engine::WorldLocal<Tally>::Get().value, 0);
}

TEST(WorldLocal, EndsAfterTheObjectsNewestFirst) {
    std::vector<std::string> ended;
    int seenInOnDestroy = -1;
    // The results live outside the thread and are read after the join, when the world and its
    // values are gone.
    std::thread([&] {
        torvex::test::TempFolder data;
        engine::WorldConfig config;
        config.dataDir = data.Path();
        auto world = std::make_unique<engine::World>(config);
        auto& first = engine::WorldLocal<FirstEnding>::Get();
        first.ended = &ended;
        first.name = "first";
        auto& second = engine::WorldLocal<SecondEnding>::Get();
        second.ended = &ended;
        second.name = "second";
        engine::WorldLocal<Tally>::Get().value = 3;
        engine::GameObject::Create("reader")->AddComponent<ReadsTallyOnDestroy>()->seen = &seenInOnDestroy;
        // Ends the world while the thread and its data folder still exist. The reader's OnDestroy
        // must still find the Tally of 3, and after that second ends before first, as it was made
        // later.
        world.reset();
    }).join();
    EXPECT_EQ(seenInOnDestroy, 3);
    EXPECT_EQ(ended, (std::vector<std::string>{"second", "first"}));
}

TEST(WorldLocal, WithoutAWorldIsAnError) {
    std::thread([] {
        EXPECT_EQ(engine::WorldLocal<Tally>::Find(), nullptr);
        try {
            engine::WorldLocal<Tally>::Get();
            // Reached only if Get() returned without throwing, so a missing error fails the test.
            ADD_FAILURE() << "no error without a world";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("No world runs on this thread"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Tally"), std::string::npos) << e.what();
        }
    }).join();
}

TEST(WorldLocal, TwoWorldsOnTwoThreadsHaveTheirOwn) {
    torvex::test::LockstepRunner runner(2);
    runner.Run(0, [](engine::World&) { engine::WorldLocal<Tally>::Get().value = 42; });
    int seen0 = 0, seen1 = 0;
    runner.Run(0, [&](engine::World&) { seen0 = engine::WorldLocal<Tally>::Get().value; });
    // World 1 has not asked for a Tally yet, so this makes its own, starting at 0 and untouched by
    // the 42 in world 0.
    runner.Run(1, [&](engine::World&) { seen1 = engine::WorldLocal<Tally>::Get().value; });
    EXPECT_EQ(seen0, 42);
    EXPECT_EQ(seen1, 0);
}
