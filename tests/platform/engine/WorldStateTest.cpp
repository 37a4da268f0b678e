/*
 * Checks the border between what belongs to a world and what belongs to the process. On a thread
 * without a world, the per-world services must throw an error that names what was asked for, while
 * log lines go to the process log instead. Inside a world, lines go to that world's own logger.
 * Instance ids are counted per world, so a restarted world or a second one hands out the same ids
 * for the same steps. LockstepRunner provides worlds away from the test's own thread.
 */
#include "platform/backend/IBackendClient.h"
#include "platform/engine/Assets.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"
#include "platform/services/Localization.h"
#include "platform/services/ServiceHub.h"
#include "platform/services/Services.h"
#include "tests/support/LockstepRunner.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Adds nothing to Script: the tests need a component only for the id it is given.
class Probe : public engine::Script {};

// The ids a fresh world gives its first objects and components.
std::vector<int32_t> FirstIds() {
    engine::GameObject* a = engine::GameObject::Create("a");
    engine::GameObject* b = engine::GameObject::Create("b");
    // Both objects exist before the component is added, and a braced list is evaluated from left
    // to right. The component's id is therefore handed out after that of b, though it stands
    // before it in the list.
    return {a->GetInstanceID(), a->AddComponent<Probe>()->GetInstanceID(), b->GetInstanceID()};
}

TEST(OutsideAWorld, EveryPerWorldServiceFailsWithAClearError) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* named;  // what the message says was asked for
    };
    // The calls are only stored here and run later, on the thread without a world. A service is
    // reached through the hub, so its row expects the hub to be named.
    const std::vector<Case> cases = {
        {"reading a saved preference", [] { engine::Prefs::GetInt("k"); }, "saved preferences"},
        {"writing a saved preference", [] { engine::Prefs::SetString("k", "v"); }, "saved preferences"},
        {"saving the preferences", [] { engine::Prefs::Save(); }, "saved preferences"},
        {"the assets", [] { engine::Assets::Current(); }, "assets"},
        {"the device", [] { engine::Device::Current(); }, "device"},
        {"the random generator", [] { engine::Random::Current(); }, "random generator"},
        {"the data folder", [] { engine::DataFiles::Current(); }, "data folder"},
        {"the service hub", [] { platform::services::ServiceHub::Current(); }, "service hub"},
        {"a service", [] { platform::services::Services::RemoteConfig(); }, "service hub"},
        {"the current language", [] { platform::services::Localization::GetCurrentLanguage(); }, "localization"},
        {"a translation", [] { platform::services::Localization::Translate("Play"); }, "localization"},
        {"a language listener", [] { platform::services::Localization::AddLanguageChangedListener([] {}); },
         "localization"},
        {"the backend client", [] { platform::backend::IBackendClient::Current(); }, "backend client"},
        {"installing a backend client", [] { platform::backend::IBackendClient::SetCurrent(nullptr); },
         "backend client"},
        {"a new component", [] { Probe probe; }, "instance id"},
    };
    // A thread of its own: surely no world runs on it.
    std::thread([&] {
        for (const Case& c : cases) {
            try {
                // Only std::logic_error is caught. An exception of another type would leave the
                // thread function and end the whole test program.
                c.call();
                ADD_FAILURE() << c.what << ": no error";
            } catch (const std::logic_error& e) {
                const std::string message = e.what();
                // Searching backwards from position 0 can match only at the start, so this asks
                // whether the message begins with the phrase.
                EXPECT_EQ(message.rfind("No world runs on this thread", 0), 0u) << c.what << ": " << message;
                EXPECT_NE(message.find(c.named), std::string::npos) << c.what << ": " << message;
            }
        }
    }).join();
}

TEST(OutsideAWorld, LinesGoToTheProcessLogFromAnyThreadAndNeverIntoAWorld) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    engine::Logger& process = engine::Logger::Process();
    // The switch belongs to the process and not to this test, so it is turned on again below;
    // otherwise later tests would run with a silent console.
    process.SetConsoleEnabled(false);
    const engine::LogCapture outside;  // made outside a world: the process log
    // Atomic because the callback below may write them on a thread other than the one that reads
    // them. Both are declared before the block, so they outlive the world whose callback refers to
    // them.
    std::atomic<int> worldSaw{0};
    std::atomic<bool> worldSawOwnLine{false};
    {
        torvex::test::LockstepRunner runner(1);
        runner.Run(0, [&](engine::World& world) {
            EXPECT_EQ(&engine::Logger::Current(), &world.GetLogger());
            world.GetLogger().AddCallback([&](const std::string& message, const std::string&, engine::LogType) {
                if (message.find("outside") != std::string::npos) ++worldSaw;
                if (message == "inside the world") worldSawOwnLine = true;
            });
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &process] {
                // A new thread has no world, so the current logger is the process one, even while
                // a world runs elsewhere.
                EXPECT_EQ(&engine::Logger::Current(), &process);
                for (int i = 0; i < kLines; ++i) {
                    const std::string line = "outside " + std::to_string(t) + "/" + std::to_string(i);
                    // Spreads the lines evenly over the four ways to log: of 200 lines per thread,
                    // 50 go through LogException.
                    switch (i % 4) {
                        case 0: engine::Log(line); break;
                        case 1: engine::LogWarning(line); break;
                        case 2: engine::LogError(line); break;
                        default: engine::LogException(std::runtime_error(line)); break;
                    }
                }
            });
        }
        // The world keeps logging while the other threads do, and the capture is read meanwhile.
        for (int frame = 0; frame < 20; ++frame) {
            runner.Run(0, [](engine::World&) { engine::Log("inside the world"); });
            runner.StepFrames(1);
            // Only an upper bound can be checked here, since the threads may have written anything
            // from none to all of their lines by now.
            EXPECT_LE(outside.CountContaining("outside "), kThreads * kLines);
        }
        // The exact counts below need all writers finished. Destroying a thread that was not
        // joined would also end the program.
        for (std::thread& thread : threads) thread.join();
    }
    process.SetConsoleEnabled(true);

    EXPECT_EQ(outside.CountContaining("outside "), kThreads * kLines);
    // A quarter of the 800 lines were exceptions: 4 x 200 / 4 = 200.
    EXPECT_EQ(outside.Count(engine::LogType::Exception), kThreads * kLines / 4);
    EXPECT_FALSE(outside.Contains("inside the world"));
    EXPECT_EQ(worldSaw.load(), 0);
    EXPECT_TRUE(worldSawOwnLine.load());
}

WORLD_TEST(WorldState, ARestartedWorldNumbersItsObjectsAsAFreshApp) {
    const std::vector<int32_t> first = FirstIds();
    // Moves the numbering past the first ids, so a counter that survived the restart would give
    // different numbers.
    engine::GameObject::Create("more")->AddComponent<Probe>();
    RestartWorld();
    EXPECT_EQ(FirstIds(), first);
}

TEST(WorldState, TwoWorldsNumberTheirObjectsApart) {
    torvex::test::LockstepRunner runner(2);
    std::vector<int32_t> ids0, ids1;
    runner.Run(0, [&](engine::World&) {
        ids0 = FirstIds();
        // Advances the count in world 0 only. If the worlds shared a counter, the ids of world 1
        // would start later and the lists would differ.
        for (int i = 0; i < 5; ++i) engine::GameObject::Create("extra");
    });
    runner.Run(1, [&](engine::World&) { ids1 = FirstIds(); });
    EXPECT_EQ(ids0, ids1);
}

}  // namespace
