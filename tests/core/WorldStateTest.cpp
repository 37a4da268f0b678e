// The game's class-wide state belongs to its world: a restarted world starts as a relaunched app
// would, and two clients in one process never share any of it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendDataManager.h"
#include "backend/BackendLoginManager.h"
#include "backend/RealtimeHelper.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Settings.h"
#include "core/SingletonComponent.h"
#include "match/GameModeSettings.h"
#include "menu/LevelSystem.h"
#include "platform/engine/GameObject.h"
#include "tests/backend/CatalogWorld.h"
#include "tests/support/LockstepRunner.h"

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::PlayerWeaponData;
using PlayerService::Login::BackendLoginManager;
using PlayerService::Realtime::RealtimeHelper;

namespace {

// The pooled-message case relies on this default: a new tick with another value must have been
// used before.
struct Tick : CustomEvent {
    int32_t value = 0;
};

struct Ask : QueryBase {
    int32_t answer = 0;
};

// Counts what reaches it; lives outside the worlds, so it sees a handler that outlived one.
struct Counter {
    int32_t calls = 0;
    void OnTick(Tick&) { ++calls; }
};

// A plain function has no object to count in, so the count is global. It is not reset between
// worlds, so checks compare it before and after a send.
int32_t g_freeCalls = 0;
void FreeOnTick(Tick&) { ++g_freeCalls; }

class Keeper : public SingletonComponent<Keeper> {
protected:
    // The singleton is set up when the component awakes, so the tests only have to add a Keeper to
    // an object.
    void Awake() override { InitSingleton(this, true); }
};

void SendTick() { EventManager::Send(EventPool<Tick>::Create()); }

class WorldState : public torvex::test::CatalogWorld {
protected:
    // Something the game writes during a run, and how a fresh run reads.
    struct Case {
        // The name goes into the failure message, since the two functions cannot be printed.
        const char* what;
        std::function<void()> write;
        std::function<bool()> fresh;
    };

    // Each write must make its own fresh return false, so it has to differ from the default;
    // IsDirty starts true and is therefore set to false. The functions capture the fixture, not a
    // world, so the same list can be used before and after a restart. A new piece of class-wide
    // state needs only a new row here.
    std::vector<Case> Cases() {
        return {
            {"GameSettings::C4_Planted", [] { GameSettings::C4_Planted() = true; },
             [] { return !GameSettings::C4_Planted(); }},
            {"GameSettings::CurrentGameState", [] { GameSettings::CurrentGameState() = GameStates::Playing; },
             [] { return GameSettings::CurrentGameState() == GameStates::NewRoom; }},
            {"GameSettings::FeedbackData", [] { GameSettings::EnqueueFeedback("kicked"); },
             [] { return GameSettings::FeedbackData().empty(); }},
            {"a settings instance", [] { Settings<GameModeSettings>::Init(std::make_shared<GameModeSettings>(), false); },
             [] { return !Settings<GameModeSettings>::IsLoaded(); }},
            {"a singleton", [] { engine::GameObject::Create("Keeper")->AddComponent<Keeper>(); },
             [] { return Keeper::TryInstance() == nullptr; }},
            {"a free-function handler", [] { EventManager::RegisterHandler<Tick>(&FreeOnTick); },
             [] {
                 // Other rows send ticks too, so only the change during this one send shows
                 // whether the handler is still registered.
                 const int32_t before = g_freeCalls;
                 SendTick();
                 return g_freeCalls == before;
             }},
            {"a member handler", [this] { EventManager::RegisterHandler<Tick>(&m_counter, &Counter::OnTick); },
             [this] {
                 const int32_t before = m_counter.calls;
                 SendTick();
                 return m_counter.calls == before;
             }},
            {"a query handler", [] { EventManager::RegisterQueryHandler<Ask>([](Ask& ask) { ask.answer = 1; }); },
             [] { return EventManager::Query(std::make_unique<Ask>()) == nullptr; }},
            {"a pooled message",
             [] {
                 auto tick = EventPool<Tick>::Create();
                 // The check before the restart needs this 42 to come back from Create, so it also
                 // shows that the pool hands out used messages without clearing them. Ticks sent
                 // by the handler rows keep 0 and cannot disturb the check afterwards.
                 tick->value = 42;
                 EventPool<Tick>::Release(std::move(tick));
             },
             [] { return EventPool<Tick>::Create()->value == 0; }},
            {"the weapon registry", [this] { m_weapon = PlayerWeaponData::Create(7, 3, 1, 1, 0, Owner(1))->UniqueId(); },
             [this] { return !PlayerWeaponData::IsExist(m_weapon); }},
            {"the local player's backend id", [] { BackendDataManager::LocalPlayerBackendID() = "backend-1"; },
             [] { return BackendDataManager::LocalPlayerBackendID().empty(); }},
            {"the new-account flag", [] { BackendLoginManager::NewCreated() = true; },
             [] { return !BackendLoginManager::NewCreated(); }},
            {"the publication flag", [] { RealtimeHelper::IsDirty() = false; }, [] { return RealtimeHelper::IsDirty(); }},
            {"the level tables", [] { LevelSystem::SetRewardData(::RewardData({1}, {2}, {3})); },
             [] { return LevelSystem::RewardData().ExperienceLevelData.empty(); }},
        };
    }

    Counter m_counter;
    // Filled in by the weapon row's write and read by its fresh. It must outlast the restart,
    // because the new registry is asked for the old id.
    int64_t m_weapon = 0;
};

}  // namespace

// The first loop proves that every check can see its write; without that, a check that always
// passed would hide leaked state in the second loop. All rows are written before the single
// restart, so the second loop looks at a world in which nothing has been written again.
WORLD_TEST_F(WorldState, ARestartedWorldStartsWithNoneOfTheLastRunsState) {
    const std::vector<Case> cases = Cases();
    for (const Case& c : cases) {
        c.write();
        EXPECT_FALSE(c.fresh()) << c.what << " was not written";
    }
    RestartWorld();
    for (const Case& c : cases) {
        EXPECT_TRUE(c.fresh()) << c.what << " outlived its world";
    }
}

// Both clients register a handler and store an id, then only client 0 changes further state.
// Client 1 must still read defaults and its own id, and client 0 must keep what it wrote.
TEST(WorldStateClients, TwoClientsNeverSeeEachOthersState) {
    torvex::test::LockstepRunner runner(2);
    std::array<Counter, 2> counters;
    runner.RunAll([&](int client, engine::World&) {
        // Each client counts into its own slot, so a tick that crosses over shows up in the wrong
        // counter.
        EventManager::RegisterHandler<Tick>(&counters[client], &Counter::OnTick);
        BackendDataManager::LocalPlayerBackendID() = "backend-" + std::to_string(client);
    });
    runner.Run(0, [](engine::World&) {
        GameSettings::C4_Planted() = true;
        Settings<GameModeSettings>::Init(std::make_shared<GameModeSettings>(), false);
        engine::GameObject::Create("Keeper")->AddComponent<Keeper>();
        SendTick();
    });
    runner.Run(1, [](engine::World&) {
        EXPECT_FALSE(GameSettings::C4_Planted());
        EXPECT_FALSE(Settings<GameModeSettings>::IsLoaded());
        EXPECT_EQ(Keeper::TryInstance(), nullptr);
        EXPECT_EQ(BackendDataManager::LocalPlayerBackendID(), "backend-1");
    });
    // Client 0 is checked again only after both worlds have advanced, so state overwritten or lost
    // during a frame is noticed too.
    runner.StepFrames(2);
    runner.Run(0, [](engine::World&) {
        EXPECT_TRUE(GameSettings::C4_Planted());
        EXPECT_NE(Keeper::TryInstance(), nullptr);
        EXPECT_EQ(BackendDataManager::LocalPlayerBackendID(), "backend-0");
    });
    // Client 0 sent one tick. Reading the counters after the frames means a late or repeated
    // delivery would also be counted.
    EXPECT_EQ(counters[0].calls, 1);
    EXPECT_EQ(counters[1].calls, 0);
}
